#!/usr/bin/env python3
"""Writes the online duel's lobby scene (content/scenes/07-Lobby.json) with its two list-entry templates.

Edit here, run `python3 tools/make_lobby_scene.py`, commit the JSON it writes. The buttons, labels and panels are the
menu scenes' own (tools/make_run_scenes.py, tools/make_menu_scenes.py), so the lobby looks like the rest of the game.

Object paths that tests and input scripts address (canvas y grows downwards; see docs/formats.md):

  Launcher                  Launcher with the lobby's scene view (NetworkView, sceneViewId 1)
  Menus                     MenuManager over the four panels below (Menu "title", "loading", "room", "error")
  RoomManager               RoomManager (moves itself to the survivors of scene loads)
  PlayerNames               PlayerNameManager for Canvas/Title/PlayerName
  Canvas/Title              "title": PlayerName and RoomName (InputField; Enter in RoomName creates the room),
                            Create (greyed until a room name is typed; CreateHint under it says so), Back, Rooms
                            (the room list: one entry per open room, named by the room's name, clickable:
                            Canvas/Title/Rooms/<room>; its Status shows "1/2", or "FULL" with the entry greyed)
                            Server (InputField: the room server's "host:port", stored under "roomServer"; Enter
                            or Connect uses it), Connect, ServerHint (which server is used, or why a typed address
                            is refused)
  Canvas/Loading            "loading" (open while connecting, creating, joining or leaving): Caption reads
                            "Joining…" while a room is made or joined, on this server or the one it sends the
                            player to, and "Please wait..." otherwise
  Canvas/Room               "room": RoomName (label), Members (one entry per member, named by its nickname), Start,
                            Timer/{Lower,Value,Raise} (Start and Timer only for the master client; a hint under
                            Start tells the other member to wait, TimerLocked shows it the duration is the host's),
                            Map1, Map2, RandomMap (each with a Mark under it, shown for the chosen map),
                            Unlisted (shown to a member alone in a room the lobby no longer lists), Leave
  Canvas/Error              "error": Message, Back (to the menus), Title (back to the lobby; hidden when the
                            connection is gone)
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_menu_scenes as menus  # noqa: E402  (the menus' panels and colours)
import make_run_scenes as run  # noqa: E402  (the shared buttons and labels)


LAUNCHER = "@Launcher:Launcher"
ROW = 52  # height of one list entry, canvas units
CENTRE = [0.5, 0.5]
MUTED = [0.75, 0.72, 0.85, 1]  # hints
UNLISTED_NOTICE = "This room is no longer listed. Leave it and create a new one to be found."
# The room service's limit on room names and nicknames, in bytes of UTF-8 (src/platform/net/limits.h).
WIRE_TEXT_BYTES = 32
MAPS = ["Map1", "Map2", "RandomMap"]


def op(name):
    return f"{LAUNCHER}.{name}"


def button(name, text, position, size, on_click, font=28, colour=None, anchor=CENTRE, children=()):
    return run.button(name, text, position, size, on_click, font=font, colour=colour, anchor=anchor,
                      children=children)


def caption(name, text, position, size, font=30, colour=None):
    tree = run.label(name, text, CENTRE, position, size, font=font)
    if colour:
        tree["components"][1]["color"] = colour
    return tree


def menu(name):
    return {"type": "Menu", "menuNam": name, "open": name == "loading"}


def frame(name, position, size):
    return {"name": name, "components": [run.rect(CENTRE, position, size),
                                         {"type": "Image", "sprite": "panel", "color": menus.PANEL}]}


def field(name, position, placeholder, on_submit=None):
    entry_field = {"type": "InputField", "placeholder": placeholder, "byteLimit": WIRE_TEXT_BYTES, "fontSize": 28}
    if on_submit:
        entry_field["onSubmit"] = on_submit
    return {"name": name, "components": [run.rect(CENTRE, position, [420, 60]), entry_field]}


def list_box(name, position, size):
    """A list's content: the Launcher clones the entries into it and stacks them from its top edge."""
    return {"name": name, "components": [run.rect(CENTRE, position, size)]}


def entry(root, component, colour):
    """A list entry as wide as its list, one row high, at the list's top (the Launcher moves each down its row)."""
    return {"name": root, "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "position": [0, ROW / 2 + 6],
         "size": [-16, ROW]},
        {"type": "Image", "sprite": "rounded", "color": colour}] + component, "children": [
        run.label("Label", "", CENTRE, [0, 0], [420, ROW], font=28)]}


def templates():
    room = entry("Room", [{"type": "Button", "onClick": "@Room:RoomListItem.OnClick", "color": run.ACCENT},
                          {"type": "RoomListItem", "text": "@Room/Label:Text", "status": "@Room/Status:Text",
                           "button": "@Room:Button"}], run.ACCENT)
    room["children"].append(run.label("Status", "", [1, 0.5], [-50, 0], [90, ROW], font=24))
    player = entry("Player", [{"type": "PlayerListItem", "text": "@Player/Label:Text"}], [0.22, 0.20, 0.40, 1])
    return {"Lobby/RoomEntry": room, "Lobby/PlayerEntry": player}


# The longest "host:port" the lobby takes, bytes (a DNS name of 253 and a port).
SERVER_BYTES = 255


def server_row():
    """The room server's address along the panel's foot: caption, field (Enter connects), Connect, and the hint."""
    entry_field = {"type": "InputField", "placeholder": "127.0.0.1:7777", "byteLimit": SERVER_BYTES, "fontSize": 26,
                   "onSubmit": op("ConnectToServer")}
    return [
        caption("ServerCaption", "Server", [-300, 300], [120, 44], font=26),
        {"name": "Server", "components": [run.rect(CENTRE, [20, 300], [420, 60]), entry_field]},
        button("Connect", "Connect", [330, 300], [170, 64], op("ConnectToServer"), font=26),
        caption("ServerHint", "", [20, 342], [760, 30], font=20, colour=MUTED)]


def title():
    return {"name": "Title", "active": False, "components": [menus.fill(), menu("title")], "children": [
        caption("Heading", "ONLINE DUEL", [0, -285], [800, 90], font=72, colour=run.ACCENT),
        frame("Setup", [-300, 20], [520, 440]),
        caption("NameCaption", "Your name", [-300, -150], [420, 44]),
        field("PlayerName", [-300, -100], "Player 0000"),
        caption("RoomCaption", "Room name", [-300, -20], [420, 44]),
        field("RoomName", [-300, 30], "e.g. duel", on_submit=op("CreateRoom")),
        button("Create", "CREATE ROOM", [-300, 140], [320, 76], op("CreateRoom"), font=32, colour=run.ACCENT),
        caption("CreateHint", "", [-300, 205], [480, 36], font=22, colour=MUTED),
        frame("RoomsFrame", [300, 20], [560, 440]),
        caption("RoomsCaption", "Open rooms", [300, -150], [480, 44]),
        # Where the first entry goes, so that entries cover it.
        caption("NoRooms", "No open rooms yet", [300, -63], [480, 44], font=26, colour=MUTED),
        list_box("Rooms", [300, 55], [520, 300]),
        button("Back", "Back", [-510, 300], [200, 64], op("BackButton"))] + server_row()}


def loading():
    return {"name": "Loading", "components": [menus.fill(), {"type": "Image", "color": menus.DIM}, menu("loading")],
            "children": [
                frame("Frame", [0, 0], [520, 240]),
                {"name": "Spinner", "components": [run.rect(CENTRE, [0, -40], [64, 64]),
                                                   {"type": "Image", "sprite": "circle", "color": run.ACCENT}]},
                caption("Caption", "Please wait...", [0, 45], [480, 56], font=34)]}


def mark():
    """The bar under a map control that shows while its map is the chosen one."""
    return {"name": "Mark", "active": False, "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "position": [0, 12],
         "size": [110, 8]},
        {"type": "Image", "sprite": "rounded", "color": run.ACCENT}]}


def room():
    timer = {"name": "Timer", "active": False, "components": [run.rect(CENTRE, [250, -70], [420, 150])],
             "children": [
                 run.label("Caption", "Match length (seconds)", CENTRE, [0, -45], [420, 44], font=28),
                 button("Lower", "-", [-140, 25], [90, 70], op("DecreaceTimer"), font=44),
                 run.label("Value", "100", CENTRE, [0, 25], [160, 70], font=44),
                 button("Raise", "+", [140, 25], [90, 70], op("IncreaseTimer"), font=44)]}
    return {"name": "Room", "active": False, "components": [menus.fill(), menu("room")], "children": [
        frame("Frame", [0, 10], [1040, 600]),
        caption("RoomName", "", [0, -245], [900, 70], font=52, colour=run.ACCENT),
        caption("MembersCaption", "Players", [-250, -175], [420, 44]),
        list_box("Members", [-250, -75], [420, 140]),
        caption("MapCaption", "Map", [-250, 60], [420, 44]),
        button("Map1", "Map 1", [-390, 125], [130, 64], op("Map1"), font=26, children=[mark()]),
        button("Map2", "Map 2", [-250, 125], [130, 64], op("Map2"), font=26, children=[mark()]),
        button("RandomMap", "Random", [-110, 125], [130, 64], op("RandomMap"), font=26, children=[mark()]),
        timer,
        # What a member who is not the master sees where the duration controls are: greyed, with the reason.
        {"name": "TimerLocked", "active": False, "components": [run.rect(CENTRE, [250, -70], [420, 150])],
         "children": [
             caption("Caption", "Match length (seconds)", [0, -45], [420, 44], font=28, colour=MUTED),
             caption("Reason", "Set by the host", [0, 25], [420, 60], font=30, colour=MUTED)]},
        # Under the start control, which covers it for the master client.
        caption("Waiting", "Waiting for the host", [250, 95], [300, 60], font=24, colour=MUTED),
        dict(button("Start", "START", [250, 95], [320, 84], op("StartGame"), font=38, colour=run.GOOD),
             active=False),
        # Told to a member waiting alone in a room that the lobby no longer lists (Launcher shows it).
        dict(caption("Unlisted", UNLISTED_NOTICE, [0, 192], [960, 32], font=20, colour=run.ACCENT), active=False),
        button("Leave", "Leave room", [0, 252], [280, 64], op("LeaveRoom"), colour=menus.DANGER)]}


def wrapped(tree):
    """A label whose text (an error reason of any length) wraps inside its rectangle."""
    tree["components"][1]["wrap"] = True
    return tree


def error():
    return {"name": "Error", "active": False, "components": [menus.fill(), {"type": "Image", "color": menus.DIM},
                                                             menu("error")], "children": [
        frame("Frame", [0, 0], [760, 340]),
        caption("Heading", "Something went wrong", [0, -110], [700, 60], font=40, colour=menus.DANGER),
        wrapped(caption("Message", "", [0, -25], [700, 90], font=28)),
        button("Back", "Main menu", [-150, 90], [260, 64], op("BackButton")),
        button("Title", "OK", [150, 90], [260, 64], "@Menus:MenuManager.OpenMenu(title)", colour=run.ACCENT)]}


def lobby():
    launcher = {
        "type": "Launcher",
        "roomNameInputFeild": "@Canvas/Title/RoomName:InputField",
        "playerNameInputFeild": "@Canvas/Title/PlayerName:InputField",
        "errorText": "@Canvas/Error/Message:Text",
        "roomName": "@Canvas/Room/RoomName:Text",
        "roomListContent": "@Canvas/Title/Rooms",
        "playerListContent": "@Canvas/Room/Members",
        "roomListItemTemplate": "template:Lobby/RoomEntry",
        "playerListItemTemplate": "template:Lobby/PlayerEntry",
        "startGameButton": "@Canvas/Room/Start",
        "TimerUIAL": "@Canvas/Room/Timer",
        "decraseTimerButton": "@Canvas/Room/Timer/Lower",
        "timerChanger": "@Canvas/Room/Timer/Value:Text",
        "errorTitleButton": "@Canvas/Error/Title",
        "createButton": "@Canvas/Title/Create:Button",
        "createHint": "@Canvas/Title/CreateHint:Text",
        "mapMarks": [f"@Canvas/Room/{m}/Mark" for m in MAPS],
        "timerLocked": "@Canvas/Room/TimerLocked",
        "unlistedNotice": "@Canvas/Room/Unlisted",
        "serverInputField": "@Canvas/Title/Server:InputField",
        "serverHint": "@Canvas/Title/ServerHint:Text",
        "loadingText": "@Canvas/Loading/Caption:Text",
    }
    panels = ["Title", "Loading", "Room", "Error"]
    return {"name": "Lobby", "templates": templates(), "objects": [
        menus.camera(menus.SKY),
        {"name": "Launcher", "components": [{"type": "NetworkView", "sceneViewId": 1}, launcher]},
        {"name": "Menus", "components": [{"type": "MenuManager",
                                          "menus": [f"@Canvas/{p}:Menu" for p in panels]}]},
        {"name": "RoomManager", "components": [{"type": "RoomManager"}]},
        {"name": "PlayerNames", "components": [{"type": "PlayerNameManager",
                                                "userNameInput": "@Canvas/Title/PlayerName:InputField"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [title(), room(), error(), loading()]}]}


def main(out):
    run.write(out / "content" / "scenes" / "07-Lobby.json", lobby())


if __name__ == "__main__":
    main(run.output_folder(__doc__.splitlines()[0]))
