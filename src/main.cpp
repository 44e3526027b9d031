// runfire: the game executable.
#include "platform/app/app.h"

#include "register_game.h"

int main(int argc, char** argv) {
    return rt::RunApplication(argc, argv, MakeGameDefinition());
}
