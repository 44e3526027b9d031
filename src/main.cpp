// runfire: the game executable.
#include "platform/app/app.h"

#include "register_game.h"

int main(int argc, char** argv) {
    rt::GameDefinition game = MakeGameDefinition();
    // Both values must be set before RunApplication, whose result becomes the process's exit code.
    game.version = RUNFIRE_VERSION;
    game.builtInContentDir = RUNFIRE_CONTENT_DIR;
    return rt::RunApplication(argc, argv, game);
}
