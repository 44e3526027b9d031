#include "multiplayer/player_name_manager.h"

#include "catalogue/prefs.h"
#include "multiplayer/rooms.h"
#include "platform/net/room_client.h"
#include "platform/storage/preferences.h"
#include "platform/ui/input_field.h"

void PlayerNameManager::OnStart() {
    if (!Prefs().HasKey(catalogue::kUserName.key)) return;
    const std::string name = Prefs().GetString(catalogue::kUserName.key, catalogue::kUserName.fallback);
    // Through the field's limits, so that a name stored by an older build cannot exceed what the wire takes.
    userNameInput->SetTextAsTyped(name);
    multiplayer::Rooms(GetRuntime()).SetNickname(userNameInput->text);
}
