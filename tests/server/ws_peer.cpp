// g++ 12 in C++20 needs <utility> before asio.
#include "ws_peer.h"

#include "platform/net/stream_framing.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <utility>

namespace rooms::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using Tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

struct WsPeer::Link {
    asio::io_context io{1};
    std::optional<asio::ssl::context> tls;
    std::optional<ws::stream<beast::tcp_stream>> plain;
    std::optional<ws::stream<beast::ssl_stream<beast::tcp_stream>>> secure;
    beast::flat_buffer buffer;
    bool open = false;
    bool ended = false;
    bool reading = false;
    int status = 0;
    std::string selected;
    std::optional<uint16_t> closeCode;
    std::vector<rt::net::Message>* received = nullptr;

    template <class F>
    void With(F&& f) {
        if (plain)
            f(*plain);
        else
            f(*secure);
    }

    // Runs the io context until `done` or `seconds` pass.
    void RunUntil(const bool& done, double seconds) {
        const auto until =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        if (io.stopped()) io.restart();
        while (!done && io.run_one_until(until) > 0) {
        }
    }

    template <class Stream>
    void Read(Stream& stream) {
        if (reading || ended || !open) return;
        reading = true;
        stream.async_read(buffer, [this, &stream](beast::error_code error, size_t) {
            reading = false;
            if (error) {
                ended = true;
                closeCode = stream.reason().code;  // 0 when no close frame came
                return;
            }
            const auto data = buffer.cdata();
            auto decoded = rt::net::Decode(std::string_view(static_cast<const char*>(data.data()), data.size()),
                                           rt::net::Direction::ToClient);
            if (decoded.message) received->push_back(std::move(*decoded.message));
            buffer.consume(buffer.size());
            Read(stream);
        });
    }
};

WsPeer::WsPeer(uint16_t port, WsPeerOptions options) : link(std::make_unique<Link>()) {
    link->received = &received;
    Tcp::socket socket(link->io);
    beast::error_code error;
    socket.open(Tcp::v4(), error);
    if (!options.bindAddress.empty())
        socket.bind(Tcp::endpoint(asio::ip::make_address_v4(options.bindAddress), 0), error);
    socket.connect(Tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port), error);
    if (error) {
        link->ended = true;
        return;
    }
    if (options.trustedCertificate.empty()) {
        link->plain.emplace(std::move(socket));
    } else {
        link->tls.emplace(asio::ssl::context::tls_client);
        link->tls->set_verify_mode(asio::ssl::verify_peer);
        link->tls->load_verify_file(options.trustedCertificate);
        link->secure.emplace(std::move(socket), *link->tls);
        link->secure->next_layer().set_verify_callback(asio::ssl::host_name_verification("127.0.0.1"));
        bool done = false;
        link->secure->next_layer().async_handshake(asio::ssl::stream_base::client, [&](beast::error_code e) {
            error = e;
            done = true;
        });
        link->RunUntil(done, 3.0);
        if (!done || error) {
            link->ended = true;
            return;
        }
    }
    const std::string subprotocol = options.subprotocol.empty() ? rt::net::Subprotocol() : options.subprotocol;
    link->With([&](auto& stream) {
        stream.binary(true);
        stream.set_option(ws::stream_base::decorator([&](ws::request_type& request) {
            if (subprotocol != "-") request.set(beast::http::field::sec_websocket_protocol, subprotocol);
            if (!options.origin.empty()) request.set(beast::http::field::origin, options.origin);
        }));
        ws::response_type response;
        bool done = false;
        stream.async_handshake(response, "127.0.0.1:" + std::to_string(port), options.path, [&](beast::error_code e) {
            error = e;
            done = true;
        });
        link->RunUntil(done, 3.0);
        link->status = done ? response.result_int() : 0;
        link->selected = std::string(response[beast::http::field::sec_websocket_protocol]);
        link->open = done && !error;
        link->ended = !link->open;
        if (link->open) link->Read(stream);
    });
}

WsPeer::~WsPeer() {
    beast::error_code ignored;
    link->With([&](auto& stream) { beast::get_lowest_layer(stream).socket().close(ignored); });
}

bool WsPeer::Open() const {
    return link->open;
}

int WsPeer::Status() const {
    return link->status;
}

const std::string& WsPeer::Selected() const {
    return link->selected;
}

bool WsPeer::Handshake(const std::string& app) {
    if (!link->open) return false;
    Send(rt::net::MsgType::Hello, {{"app", app}, {"build", "test"}, {"nick", "web"}});
    return WaitFor(rt::net::MsgType::Welcome).has_value();
}

void WsPeer::SendEncoded(const std::vector<uint8_t>& bytes, int) {
    if (link->ended) return;
    bool done = false;
    link->With([&](auto& stream) {
        stream.binary(true);
        stream.async_write(asio::buffer(bytes), [&](beast::error_code, size_t) { done = true; });
    });
    link->RunUntil(done, 3.0);
}

void WsPeer::SendText(const std::string& text) {
    if (link->ended) return;
    bool done = false;
    link->With([&](auto& stream) {
        stream.text(true);
        stream.async_write(asio::buffer(text), [&](beast::error_code, size_t) { done = true; });
    });
    link->RunUntil(done, 3.0);
}

void WsPeer::Pump(double seconds) {
    const auto until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    do {
        if (background) background();
        if (link->io.stopped()) link->io.restart();
        (void)link->io.run_for(std::chrono::milliseconds(1));
    } while (Clock::now() < until);
}

bool WsPeer::Disconnected() const {
    return link->ended;
}

std::optional<uint16_t> WsPeer::WaitClosed(double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!link->ended && Clock::now() < until)
        Pump(0.002);
    return link->ended ? link->closeCode : std::nullopt;
}

std::optional<uint32_t> WsPeer::WaitDisconnected(double seconds) {
    const std::optional<uint16_t> code = WaitClosed(seconds);
    if (!code) return std::nullopt;
    return rt::net::DisconnectDataOf(*code);
}

void WsPeer::Close(uint16_t code) {
    if (link->ended) return;
    bool done = false;
    link->With(
        [&](auto& stream) { stream.async_close(ws::close_reason(code), [&](beast::error_code) { done = true; }); });
    link->RunUntil(done, 3.0);
}

}  // namespace rooms::testing
