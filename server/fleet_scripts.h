// The Lua scripts the directory runs with EVAL: every name and value comes in KEYS and ARGV, never in the text.
#pragma once

#include <string_view>

namespace rooms {

/// KEYS[1] a room's claim, ARGV[1] a server id, ARGV[2] milliseconds: makes the claim for that server or renews it
/// when it is already that server's. Returns 1 when the server holds it, 0 when another does.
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
return 0
)lua";

/// KEYS the claims of the rooms a server holds, ARGV[1] its id, ARGV[2] milliseconds: renews those that are its own
/// and makes those that are missing. Returns {index, holder, ...} for the names another server holds.
inline constexpr std::string_view kRenewClaimsScript = R"lua(
local others = {}
for i, key in ipairs(KEYS) do
    local holder = redis.call('GET', key)
    if holder == false then
        redis.call('SET', key, ARGV[1], 'PX', ARGV[2])
    elseif holder == ARGV[1] then
        redis.call('PEXPIRE', key, ARGV[2])
    else
        others[#others + 1] = i
        others[#others + 1] = holder
    end
end
return others
)lua";

/// KEYS[1] a room's claim, ARGV[1] a server id: deletes the claim only when it is that server's.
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
