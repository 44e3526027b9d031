/*
 * Wraps one blocking hiredis connection and turns its error codes into RedisLinkError. The
 * constructor connects, logs in and selects the database, so a link that exists is ready for
 * commands. After that, replies come either from Command, which sends and waits, or from
 * ReadArrived, which takes what the socket holds once Fd is readable. hiredis keeps a context's
 * error once it is set, so a link that threw through Fail cannot be used again.
 */
#include "server/redis_link.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <algorithm>

namespace rooms {

namespace {

timeval ToTimeval(double seconds) {
    // timeval wants whole seconds and the rest in microseconds: 2.5 s is 2,500,000 microseconds,
    // which splits into 2 and 500,000.
    const auto micros = static_cast<long>(seconds * 1e6);
    return timeval{micros / 1'000'000, micros % 1'000'000};
}

}  // namespace

void RedisReplyFree::operator()(redisReply* reply) const {
    freeReplyObject(reply);
}

void RedisContextFree::operator()(redisContext* context) const {
    redisFree(context);
}

RedisLink::RedisLink(const RedisUrl& url, double timeoutSeconds) {
    const timeval timeout = ToTimeval(timeoutSeconds);
    context.reset(url.socketPath.empty() ? redisConnectWithTimeout(url.host.c_str(), url.port, timeout)
                                         : redisConnectUnixWithTimeout(url.socketPath.c_str(), timeout));
    // Null means hiredis had no memory for a context; a failed connect still returns one, with err
    // set and the reason in errstr for Fail to read.
    if (context == nullptr) throw RedisLinkError("cannot allocate a connection");
    if (context->err != 0) Fail("connect");
    if (redisSetTimeout(context.get(), timeout) != REDIS_OK) Fail("set the timeout");
    if (!url.password.empty()) {
        const RedisReply login =
            url.user.empty() ? Command({"AUTH", url.password}) : Command({"AUTH", url.user, url.password});
        if (IsErrorReply(login.get()))
            throw RedisLinkError("Redis refused the login" +
                                     (url.user.empty() ? std::string() : " of user \"" + url.user + "\"") + ": " +
                                     login->str + " (check the directory's user and password)",
                                 true);
    }
    // Sent for database 0 as well: without a password this is the first command on the link, so a
    // server that wants a login says so here and not in the middle of later work.
    const RedisReply selected = Command({"SELECT", std::to_string(url.database)});
    if (IsErrorReply(selected.get()) && std::string_view(selected->str).starts_with("NOAUTH"))
        throw RedisLinkError(
            "Redis asks for a password (NOAUTH): give it with --directory-password-file or in the "
            "directory URL",
            true);
    ThrowIfError(selected.get(), "SELECT");
}

void RedisLink::Fail(std::string_view doing) const {
    const std::string reason = context->errstr[0] != '\0' ? context->errstr : "connection lost";
    throw RedisLinkError(std::string(doing) + ": " + reason);
}

RedisReply RedisLink::Command(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    argv.reserve(args.size());
    lengths.reserve(args.size());
    for (const std::string& arg : args) {
        argv.push_back(arg.data());
        lengths.push_back(arg.size());
    }
    if (context->err != 0) Fail(args.empty() ? "command" : args.front());
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(context.get(), static_cast<int>(argv.size()), argv.data(), lengths.data()));
    if (reply == nullptr) Fail(args.empty() ? "command" : args.front());
    return RedisReply(reply);
}

int RedisLink::Fd() const {
    return context->fd;
}

std::vector<RedisReply> RedisLink::ReadArrived() {
    // One read moves the waiting bytes into hiredis's buffer. The loop then takes whole replies
    // out of it until it gets null; half a reply stays buffered for the next call.
    if (redisBufferRead(context.get()) != REDIS_OK) Fail("read");
    std::vector<RedisReply> replies;
    while (true) {
        void* reply = nullptr;
        if (redisGetReplyFromReader(context.get(), &reply) != REDIS_OK) Fail("read");
        if (reply == nullptr) break;
        replies.emplace_back(static_cast<redisReply*>(reply));
    }
    return replies;
}

std::optional<std::string_view> ReplyText(const redisReply* reply) {
    if (reply == nullptr || (reply->type != REDIS_REPLY_STRING && reply->type != REDIS_REPLY_STATUS))
        return std::nullopt;
    // The view points into the reply and is valid only as long as the reply lives.
    return std::string_view(reply->str, reply->len);
}

std::string MillisecondsArg(double seconds) {
    // Redis refuses an expiry of 0, so 0.0004 s becomes 1 and not 0.
    return std::to_string(std::max<long long>(1, static_cast<long long>(seconds * 1000.0)));
}

bool IsErrorReply(const redisReply* reply) {
    return reply == nullptr || reply->type == REDIS_REPLY_ERROR;
}

void ThrowIfError(const redisReply* reply, std::string_view what) {
    if (reply == nullptr) throw RedisLinkError(std::string(what) + " got no reply");
    if (reply->type != REDIS_REPLY_ERROR) return;
    const std::string_view words(reply->str, std::min<size_t>(reply->len, 300));
    const bool refused = words.starts_with("NOPERM") || words.starts_with("NOAUTH") || words.starts_with("WRONGPASS");
    throw RedisLinkError(std::string(what) + " refused: " + std::string(words), refused);
}

}  // namespace rooms
