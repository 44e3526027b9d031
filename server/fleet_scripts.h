// The Lua scripts the directory runs with EVAL: every name and value comes in KEYS and ARGV, never in the text.
#pragma once

#include <string_view>

namespace rooms {

// A claim's value is the signed id of the server that holds it (see fleet_seal.h); the scripts compare values
// whole, and the worker checks the signature of any other holder they return.

/// KEYS[1] a room's claim, ARGV[1] a server's claim value, ARGV[2] milliseconds: makes the claim for that server or
/// renews it when it is already that server's. Returns 1 when the server holds it, else the value that holds it.
inline constexpr std::string_view kClaimScript = R"lua(
local holder = redis.call('GET', KEYS[1])
if holder == false then
    redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
    return 1
end
if holder == ARGV[1] then
    redis.call('PEXPIRE', KEYS[1], ARGV[2])
    return 1
end
return holder
)lua";

/// KEYS[1] a room's claim, ARGV[1] the value found there (one not signed with the fleet's key), ARGV[2] a server's
/// claim value, ARGV[3] milliseconds: puts the server's claim in its place unless the value changed meanwhile.
/// Returns 1 when it did.
inline constexpr std::string_view kReplaceClaimScript = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then
    redis.call('SET', KEYS[1], ARGV[2], 'PX', ARGV[3])
    return 1
end
return 0
)lua";

/// KEYS the claims of the rooms a server holds, ARGV its claim values in the same order and then milliseconds: renews
/// those that are its own and makes those that are missing. Returns {index, holder, ...} for the names another value
/// holds.
inline constexpr std::string_view kRenewClaimsScript = R"lua(
local others = {}
local ms = ARGV[#KEYS + 1]
for i, key in ipairs(KEYS) do
    local holder = redis.call('GET', key)
    if holder == false then
        redis.call('SET', key, ARGV[i], 'PX', ms)
    elseif holder == ARGV[i] then
        redis.call('PEXPIRE', key, ms)
    else
        others[#others + 1] = i
        others[#others + 1] = holder
    end
end
return others
)lua";

/// KEYS[1] a room's claim, ARGV[1] a server's claim value: deletes the claim only when it is that server's.
inline constexpr std::string_view kReleaseClaimScript = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then
    return redis.call('DEL', KEYS[1])
end
return 0
)lua";

/// KEYS[1] a seat, ARGV[1] the seat expected there as encoded: deletes it only when it is that one, so a token tried
/// with another nickname or room leaves the seat to its player. Returns what is held (false when nothing is).
inline constexpr std::string_view kTakeSeatScript = R"lua(
local held = redis.call('GET', KEYS[1])
if held == ARGV[1] then
    redis.call('DEL', KEYS[1])
end
return held
)lua";

}  // namespace rooms
