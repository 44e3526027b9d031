/*
 * Describes the lobby's types to the registry in one function: first the plain records, then the
 * components with their statics, fields and operations. A record's fields pair a member pointer
 * with a text name, so renaming the C++ member does not change the name beside it. MenuManager's
 * OpenMenu is overloaded, so a cast picks the version taking a string and its name is given by
 * hand.
 */
#include "multiplayer/launcher.h"
#include "multiplayer/map_chooser.h"
#include "multiplayer/menu.h"
#include "multiplayer/menu_manager.h"
#include "multiplayer/player_list_item.h"
#include "multiplayer/player_name_manager.h"
#include "multiplayer/register_multiplayer.h"
#include "multiplayer/room_list_item.h"
#include "multiplayer/room_manager.h"
#include "platform/core/registry.h"
#include "platform/net/room_types.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

#include <string>

void RegisterLobby(rt::Registry& registry) {
    // The listings and members the lobby's entries keep, so the state dump shows what each entry stands for.
    registry.AddRecord<rt::RoomListing>("RoomListing", rt::FieldDef<&rt::RoomListing::name>{"name"},
                                        rt::FieldDef<&rt::RoomListing::memberCount>{"memberCount"},
                                        rt::FieldDef<&rt::RoomListing::maxMembers>{"maxMembers"},
                                        rt::FieldDef<&rt::RoomListing::open>{"open"},
                                        rt::FieldDef<&rt::RoomListing::removed>{"removed"});
    // PlayerListItem's `player` field is of this type, so an entry shows its actor number and
    // nickname rather than an opaque value.
    registry.AddRecord<rt::RoomMember>("RoomMember", rt::FieldDef<&rt::RoomMember::actor>{"actor"},
                                       rt::FieldDef<&rt::RoomMember::nickname>{"nickname"});

    RT_COMPONENT(Menu, RT_FIELD(menuNam), RT_FIELD(open), RT_OPERATION(Open), RT_OPERATION(Close));
    // Controls open a panel by its name (OpenMenu(menu) and CloseMenu(menu) take a panel and are for code).
    RT_COMPONENT(
        MenuManager, RT_STATIC(Instance), RT_FIELD(menus),
        ::rt::OperationDef<static_cast<void (MenuManager::*)(const std::string&)>(&MenuManager::OpenMenu)>{"OpenMenu"});
    // The names are spelled exactly as the members are declared, odd spellings included; a rename
    // in the class has to be made here too.
    RT_COMPONENT(Launcher, RT_STATIC(launcher), RT_STATIC(Timerr), RT_FIELD(roomNameInputFeild),
                 RT_FIELD(playerNameInputFeild), RT_FIELD(errorText), RT_FIELD(roomName), RT_FIELD(roomListContent),
                 RT_FIELD(playerListContent), RT_FIELD(roomListItemTemplate), RT_FIELD(playerListItemTemplate),
                 RT_FIELD(startGameButton), RT_FIELD(TimerUIAL), RT_FIELD(decraseTimerButton), RT_FIELD(timerChanger),
                 RT_FIELD(errorTitleButton), RT_FIELD(createButton), RT_FIELD(createHint), RT_FIELD(mapMarks),
                 RT_FIELD(timerLocked), RT_FIELD(unlistedNotice), RT_FIELD(serverInputField), RT_FIELD(serverHint),
                 RT_FIELD(loadingText), RT_OPERATION(ConnectToServer), RT_OPERATION(CreateRoom),
                 RT_OPERATION(LeaveRoom), RT_OPERATION(BackButton), RT_OPERATION(StartGame),
                 RT_OPERATION(IncreaseTimer), RT_OPERATION(DecreaceTimer), RT_OPERATION(Map1), RT_OPERATION(Map2),
                 RT_OPERATION(RandomMap), RT_OPERATION(MapChoosingRPC));
    RT_COMPONENT(RoomListItem, RT_FIELD(text), RT_FIELD(status), RT_FIELD(button), RT_FIELD(info),
                 RT_OPERATION(OnClick));
    // SetUp is left out of the operations: it takes a whole RoomMember, which code passes in.
    RT_COMPONENT(PlayerListItem, RT_FIELD(player), RT_FIELD(text));
    // `mapInt` is listed as a static, one value for the class, while `map1` and `map2` belong to
    // each object.
    RT_COMPONENT(MapChooser, RT_STATIC(mapInt), RT_FIELD(map1), RT_FIELD(map2), RT_OPERATION(MapChooserSettings),
                 RT_OPERATION(ChooseSpecific));
    RT_COMPONENT(RoomManager, RT_STATIC(InstanceRoomManger));
    // PlayerNameManager reads this field without a check once a name is stored, so it must be set
    // before the component starts.
    RT_COMPONENT(PlayerNameManager, RT_FIELD(userNameInput));
}
