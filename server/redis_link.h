// One connection to Redis (hiredis, blocking with timeouts), owned and closed by this object. A failed link throws
// RedisLinkError and is not used again: its owner makes a new one.
#pragma once

#include "server/redis_url.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;
struct redisReply;

namespace rooms {

/// The connection failed (refused, timed out, closed; or Redis refused the login or a command this server needs):
/// the reason, as hiredis or Redis words it.
class RedisLinkError : public std::runtime_error {
public:
    /// `refused`: Redis answered but will not serve this server as it is set up (a wrong password, a user without
    /// the rights the fleet needs); only the operator can mend that.
    explicit RedisLinkError(const std::string& what, bool refused = false)
        : std::runtime_error(what), refused(refused) {}
    [[nodiscard]] bool Refused() const { return refused; }

private:
    bool refused;
};

/// Frees a hiredis reply.
struct RedisReplyFree {
    void operator()(redisReply* reply) const;
};
/// Closes and frees a hiredis connection.
struct RedisContextFree {
    void operator()(redisContext* context) const;
};
/// A reply, freed with its owner.
using RedisReply = std::unique_ptr<redisReply, RedisReplyFree>;

/// A connection to Redis; see the top of this file.
class RedisLink {
public:
    /// Connects to the URL's host and port or socket, logs in as its user when it has a password, and selects its
    /// database, each step within `timeoutSeconds`; throws RedisLinkError when it cannot.
    RedisLink(const RedisUrl& url, double timeoutSeconds);
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    /// Runs one command (every argument sent as it is, binary-safe) and waits for its reply; throws RedisLinkError
    /// when the link fails. An error reply from Redis is returned like any other.
    [[nodiscard]] RedisReply Command(const std::vector<std::string>& args);
    /// The socket, for waiting until something arrives.
    [[nodiscard]] int Fd() const;
    /// Reads what has arrived without waiting (call once the socket is readable) and returns the whole replies it
    /// completes; throws RedisLinkError when the link closed or failed.
    [[nodiscard]] std::vector<RedisReply> ReadArrived();

private:
    [[noreturn]] void Fail(std::string_view doing) const;

    std::unique_ptr<redisContext, RedisContextFree> context;
};

/// The text of a string or status reply, else nothing.
[[nodiscard]] std::optional<std::string_view> ReplyText(const redisReply* reply);
/// `seconds` as a whole number of milliseconds (at least 1), as PX and PEXPIRE take it.
[[nodiscard]] std::string MillisecondsArg(double seconds);
/// True for an error reply.
[[nodiscard]] bool IsErrorReply(const redisReply* reply);
/// Throws RedisLinkError saying that `what` failed, with Redis's own words when `reply` is an error (a refusal, such
/// as a missing right, marked as one); does nothing when `reply` is not an error.
void ThrowIfError(const redisReply* reply, std::string_view what);

}  // namespace rooms
