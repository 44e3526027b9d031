// runfire_over_websocket: the desktop game with its room client speaking WebSocket instead of ENet, for benchmarks
// that compare the two transports in a real duel (duel_bench --websocket); not a product, the desktop game speaks
// ENet. RUNFIRE_ROOMS names the server's WebSocket port; ws:// unless RUNFIRE_WEBSOCKET_CA names the certificate
// (PEM) to trust, then wss://.
#include "platform/app/app.h"
#include "platform/core/runtime.h"
#include "platform/net/room_client.h"

#include "register_game.h"
#include "websocket_transport.h"

#include <cstdlib>

int main(int argc, char** argv) {
    rt::GameDefinition game = MakeGameDefinition();
    game.version = RUNFIRE_VERSION;
    game.builtInContentDir = RUNFIRE_CONTENT_DIR;
    rt::net::WebSocketOptions options;
    if (const char* trusted = std::getenv("RUNFIRE_WEBSOCKET_CA")) {
        options.secure = true;
        options.trustedCertificate = trusted;
    }
    const auto setUpGame = game.setUpRuntime;
    game.setUpRuntime = [setUpGame, options](rt::Runtime& runtime) {
        setUpGame(runtime);
        if (auto* client = runtime.GetSystem<rt::RoomClient>())
            client->UseTransports(rt::net::WebSocketTransports(options));
    };
    return rt::RunApplication(argc, argv, game);
}
