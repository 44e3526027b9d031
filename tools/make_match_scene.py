#!/usr/bin/env python3
"""Writes the online duel's match scene (content/scenes/08-Multiplayer.json).

Edit here, run `python3 tools/make_match_scene.py`, commit the JSON it writes. The controls, panels and labels are
the run scenes' (tools/make_run_scenes.py), so the same thumbs find the same buttons in a match.

The arena fills a fixed camera's view (32 x 18 world units, orthographicSize 9): a floor at y = -5 across the whole
width with a wall at each end, and floating platforms above. Both maps share the floor line, so the spawn points
under SpawnManager suit either map. Everything solid is on layer Ground and carries IamAnObject (shots end on it).

Object paths that tests, input scripts and the body template ("@/..." references) address (canvas y grows
downwards; see docs/formats.md):

  Canvas/Play                         the play layer (PlayerMulti.Allcanvas; hidden at the match end); JoyController
    Healthbar                         tag "Healthbar": Slider + HealthBarPlayer
    Fixed Joystick, Arrows/ArrowLeft, Arrows/ArrowRight, Jump Joystick, Shoot Joystick  (trailing blank)
    TimerLabel                        the elapsed whole seconds (Timer.timerUI)
    Kills                             the local kill count (PlayerHealthMulti.player1Text)
    Pause                             PauseM; its button opens Canvas/Paused
  Canvas/Paused/{Resume,MainMenu,Quit}
  Canvas/ScoreBoard                   ScoreUi; the rows (RowUi, labels Rank, Name, Score) are cloned into it; Leave
  Canvas/ConnectionLost               shown when the connection ends (ConnectionLostPanel on Canvas); MainMenu
  Canvas/OpponentLeft                 shown when the other member leaves on purpose (OpponentLeftPanel on
                                      OpponentLeftNotice): Message "<nickname> left the match", MainMenu
  Canvas/Reconnecting                 shown while the link is quiet or being rebuilt (ReconnectingOverlay on
                                      Canvas); its Message reads "Reconnecting…"
  Timer                               Timer + the scene's network view 2
  Maps                                MapChooser; Maps/Map1, Maps/Map2 (inactive until chosen)
  SpawnManager                        its children carry SpawnPoints
  ScoreManager                        the score list holder (inactive until the match ends)
  ScoreBoardButtons                   survives scene loads; answers room-left for the rest of the run
  GameResseter                        the master puts both room scores back to 0 as the match starts
  Audio                               AudioMangerMulti ("Theme", "PistolShot")
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_run_scenes as run  # noqa: E402  (the shared controls, panels and UI helpers)
import world_looks  # noqa: E402

SCENE = pathlib.Path("content") / "scenes" / "08-Multiplayer.json"  # under the output folder

rect = run.rect
label = run.label
button = run.button

# Colours of docs/look.md (render/palette.h).
SKY = [0.10, 0.12, 0.27, 1]
ACCENT = [1.00, 0.78, 0.25, 1]
GOOD = [0.36, 0.85, 0.55, 1]
DANGER = [0.93, 0.30, 0.30, 1]
PANEL_SOLID = [0.09, 0.09, 0.20, 0.97]
PANEL_EDGE = [0.55, 0.45, 0.75, 1]
DIM = [0.03, 0.02, 0.08, 0.72]

FLOOR_TOP = -5.0  # world y of the floor's surface, both maps
ARENA_HALF_WIDTH = 16.0
# On the floor, clear of the walls and the compressor, and between the joystick (bottom left) and FIRE (bottom right),
# so that a body never appears under a control; six of them, so two bodies share one in 1 of 6 starts.
SPAWN_XS = [-7.0, -4.6, -2.2, 0.2, 2.6, 5.0]


def solid(name, centre, size, colour, edge=None, extra=(), children=()):
    """A piece of solid scenery: shots end on it (IamAnObject) and bodies stand on it (Ground)."""
    kids = list(children)
    if edge:  # a lighter strip along the top, so platforms read against the sky
        kids.insert(0, {"name": "Edge", "position": [0, size[1] / 2 - 0.12], "components": [
            {"type": "SpriteRenderer", "shape": "box", "size": [size[0], 0.24], "color": edge, "sortingOrder": 1}]})
    return {"name": name, "layer": "Ground", "position": list(centre), "components": [
        {"type": "BoxCollider2D", "size": list(size), "friction": 0.0},
        {"type": "SpriteRenderer", "shape": "box", "size": list(size), "color": colour}] +
        [{"type": "IamAnObject"}] + list(extra), "children": kids}


def floor_and_walls(colour, edge, wall_colour):
    floor_height = 4.0
    return [
        solid("Floor", [0, FLOOR_TOP - floor_height / 2], [2 * ARENA_HALF_WIDTH, floor_height], colour, edge),
        solid("WallLeft", [-ARENA_HALF_WIDTH + 0.5, 1.5], [1, 15], wall_colour, edge),
        solid("WallRight", [ARENA_HALF_WIDTH - 0.5, 1.5], [1, 15], wall_colour, edge),
    ]


def platform(name, x, y, width, colour, edge, children=()):
    return solid(name, [x, y], [width, 0.6], colour, edge, children=children)


CRATE_COLOURS = [[0.96, 0.52, 0.25, 1], [0.36, 0.85, 0.55, 1], [0.45, 0.62, 0.95, 1], [1.00, 0.78, 0.25, 1],
                 [0.85, 0.40, 0.70, 1]]


def crate(name, x, y, size=0.9):
    """Tinted scenery: each peer draws its own colour."""
    return solid(name, [x, y], [size, size], [0.62, 0.42, 0.2, 1],
                 extra=[{"type": "RandomColor", "colorsAll": CRATE_COLOURS, "sprite": True}],
                 children=[{"name": "Band", "components": [
                     {"type": "SpriteRenderer", "shape": "box", "size": [size, 0.16], "color": [0.08, 0.05, 0.12, 0.5],
                      "sortingOrder": 1}]}])


def map1():
    """The arena: a long floor, two low side ledges, a high centre bridge and two lookouts."""
    stone, edge, wall = [0.38, 0.30, 0.52, 1], [0.62, 0.52, 0.82, 1], [0.27, 0.20, 0.38, 1]
    return {"name": "Map1", "active": False, "children": floor_and_walls(stone, edge, wall) + [
        platform("LedgeLeft", -8.5, -1.8, 6, stone, edge),
        platform("LedgeRight", 8.5, -1.8, 6, stone, edge),
        platform("Bridge", 0, 1.2, 8, stone, edge),
        platform("LookoutLeft", -12.5, 4.2, 4, stone, edge),
        platform("LookoutRight", 12.5, 4.2, 4, stone, edge),
        solid("Pillar", [0, 3.0], [0.8, 3.0], wall, edge)]}


def compressor(x, ground):
    """A crusher over a platform whose surface is at `ground`: its trigger deals 101 damage, more than a full
    health bar. The floor below stays safe."""
    return {"name": "Compressor", "position": [x, ground + 1.4], "components": [
        {"type": "Rigidbody2D", "bodyType": "kinematic"},
        {"type": "BoxCollider2D", "size": [2.0, 2.8], "isTrigger": True},
        {"type": "Compressor"}], "children": [
        {"name": "Piston", "position": [0, 4.2], "components": [
            {"type": "SpriteRenderer", "shape": "box", "size": [0.5, 5.6], "color": [0.35, 0.33, 0.42, 1]}]},
        {"name": "Head", "position": [0, 1.2], "components": [
            {"type": "SpriteRenderer", "shape": "box", "size": [2.0, 0.7], "color": [0.45, 0.43, 0.52, 1],
             "sortingOrder": 1}]},
        {"name": "Warning", "position": [0, -1.25], "components": [
            {"type": "SpriteRenderer", "shape": "box", "size": [2.0, 0.3], "color": DANGER, "sortingOrder": 1}]},
        {"name": "Spikes", "position": [0, -0.85], "children": world_looks.spikes(1.6, 0.6, order=2)}]}


def map2():
    """The yard: stepped platforms with crates on them, and a compressor over the top right platform."""
    earth, edge, wall = [0.42, 0.26, 0.20, 1], [0.98, 0.55, 0.33, 1], [0.30, 0.18, 0.16, 1]
    return {"name": "Map2", "active": False, "children": floor_and_walls(earth, edge, wall) + [
        platform("StepLeft", -10, -1.5, 5, earth, edge, children=[crate("Crate1", -1.2, 0.75)]),
        platform("StepRight", 10, -1.5, 5, earth, edge, children=[crate("Crate2", 1.4, 0.75)]),
        platform("Middle", 0, 1.0, 6, earth, edge, children=[crate("Crate3", -0.6, 0.75), crate("Crate4", 0.5, 0.75)]),
        platform("TopLeft", -5.5, 4.2, 5, earth, edge, children=[crate("Crate5", 0.8, 0.75, 1.1)]),
        platform("TopRight", 6, 4.2, 5, earth, edge),
        crate("Crate6", 13.4, FLOOR_TOP + 0.45),
        compressor(6.6, 4.5)]}


def spawn_manager():
    return {"name": "SpawnManager", "components": [{"type": "SpawnManager"}], "children": [
        {"name": f"Spawn{i + 1}", "position": [x, FLOOR_TOP + 1.1], "components": [{"type": "SpawnPoints"}]}
        for i, x in enumerate(SPAWN_XS)]}


BAR_GRADIENT = run.BAR_GRADIENT


def play_layer():
    health = {"name": "Healthbar", "tag": "Healthbar", "components": [
        rect([0, 0], [200, 44], [300, 24]),
        {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 100, "interactable": False,
         "fillGradient": BAR_GRADIENT},
        {"type": "HealthBarPlayer", "slider": "@Canvas/Play/Healthbar:Slider",
         "fill": "@Canvas/Play/Healthbar/Heart:Image", "gradient": BAR_GRADIENT}],
        "children": [{"name": "Heart", "components": [rect([0, 0.5], [-22, 0], [28, 28]),
                                                      {"type": "Image", "sprite": "circle"}]}]}
    timer = {"name": "TimerFrame", "components": [rect([0.5, 0], [0, 46], [170, 64]),
                                                  {"type": "Image", "sprite": "panel", "color": [0.09, 0.09, 0.20, 0.7]}]}
    pause = {"name": "Pause", "components": [rect([1, 0], [-50, 44], [56, 56]),
                                             {"type": "Button", "shape": "rounded",
                                              "onClick": "@Canvas/Play/Pause:PauseM.PauseButton"},
                                             {"type": "KeyControl", "key": "escape"},
                                             {"type": "PauseM", "pauseMenuUi": "@Canvas/Paused"}],
             "children": [label("Label", "II", [0.5, 0.5], [0, 0], [56, 56], font=26)]}
    return {"name": "Play", "components": [{"type": "JoyController", "joyStick": "@Canvas/Play/Fixed Joystick",
                                            "arrowM": "@Canvas/Play/Arrows"}], "children": [
        health,
        timer,
        label("TimerLabel", "0", [0.5, 0], [0, 46], [170, 60], font=44),
        label("KillsCaption", "KILLS", [1, 0], [-250, 30], [120, 26], font=18),
        label("Kills", "0", [1, 0], [-250, 60], [120, 40], font=36),
        pause,
        {"name": "Fixed Joystick", "components": [rect([0, 1], [180, -170], [230, 230]),
                                                  {"type": "Joystick", "snapY": 0.5}] + run.STICK_KEYS},
        run.arrows(),
        run.fire_button(),
        run.jump_button()]}


def dimmed_panel(name, frame_size, children, components=()):
    panel = run.dimmed(name, components=components)
    panel["children"] = [{"name": "Frame", "components": [
        rect([0.5, 0.5], [0, 0], frame_size), {"type": "Image", "sprite": "panel", "color": PANEL_SOLID}]}] + children
    return panel


def row_template():
    """One scoreboard row; ScoreUi places row i 64 units below row 0."""
    return {"name": "Row", "components": [rect([0.5, 0.5], [0, -90], [520, 56]),
                                          {"type": "Image", "sprite": "rounded", "color": [0.20, 0.17, 0.32, 0.95]},
                                          {"type": "RowUi", "rank": "@Row/Rank:Text", "name": "@Row/Name:Text",
                                           "score": "@Row/Score:Text"}], "children": [
        label("Rank", "0", [0, 0.5], [50, 0], [70, 50], font=30),
        label("Name", "", [0.5, 0.5], [-10, 0], [300, 50], font=30, align="left"),
        label("Score", "0", [1, 0.5], [-60, 0], [90, 50], font=34)]}


def score_board():
    header = {"name": "Header", "components": [rect([0.5, 0.5], [0, -150], [520, 40])], "children": [
        label("RankCaption", "RANK", [0, 0.5], [50, 0], [90, 36], font=20),
        label("NameCaption", "PLAYER", [0.5, 0.5], [-10, 0], [300, 36], font=20, align="left"),
        label("KillsCaption", "KILLS", [1, 0.5], [-60, 0], [110, 36], font=20)]}
    title = label("Title", "MATCH OVER", [0.5, 0.5], [0, -212], [600, 80], font=56)
    title["components"][1]["color"] = ACCENT
    return dimmed_panel("ScoreBoard", [620, 530], [
        title, header,
        button("Leave", "Main menu", [0, 175], [300, 70], "@ScoreBoardButtons:ScoreBoardButtons.MainMenu", font=30,
               colour=GOOD)],
        components=[{"type": "ScoreUi", "rowUi": "template:Row", "scoreManager": "@ScoreManager:ScoreManager"}])


def paused():
    return dimmed_panel("Paused", [440, 420], [
        label("Title", "PAUSED", [0.5, 0.5], [0, -150], [400, 80], font=64),
        button("Resume", "Resume", [0, -50], [320, 70], "@Canvas/Play/Pause:PauseM.Resume", font=30, colour=GOOD),
        button("MainMenu", "Main menu", [0, 40], [320, 70], "@Canvas/Play/Pause:PauseM.MainMenu", font=30),
        button("Quit", "Quit", [0, 130], [320, 70], "@Canvas/Play/Pause:PauseM.Quit", font=30, colour=DANGER)])


def notice(name, heading, heading_colour, message, on_click, button_colour=None):
    """A panel that tells the player something has ended the play: heading, message and a way to the menu."""
    title = label("Title", heading, [0.5, 0.5], [0, -110], [600, 70], font=50)
    title["components"][1]["color"] = heading_colour
    # The message may be a reason from the network, of any length: it wraps inside the panel.
    text = label("Message", message, [0.5, 0.5], [0, -20], [600, 90], font=24)
    text["components"][1]["wrap"] = True
    return dimmed_panel(name, [640, 330], [
        title,
        text,
        button("MainMenu", "Main menu", [0, 85], [300, 70], on_click, font=30, colour=button_colour)])


def connection_lost():
    return notice("ConnectionLost", "CONNECTION LOST", DANGER, "The connection to the room service has ended.",
                  "@Canvas:ConnectionLostPanel.MainMenu")


def opponent_left():
    """The other member left on purpose; its control leaves the room for the menu (ScoreBoardButtons)."""
    return notice("OpponentLeft", "OPPONENT LEFT", ACCENT, "", "@ScoreBoardButtons:ScoreBoardButtons.MainMenu",
                  button_colour=GOOD)


RECONNECTING = "Reconnecting\u2026"


def reconnecting():
    """A strip over the top of the play layer: the match stays in view (and playable) while the link is rebuilt."""
    strip = {"name": "Reconnecting", "active": False, "components": [
        rect([0.5, 0], [0, 130], [460, 64]), {"type": "Image", "sprite": "panel", "color": PANEL_SOLID}],
        "children": [label("Message", RECONNECTING, [0.5, 0.5], [0, 0], [440, 56], font=32)]}
    strip["children"][0]["components"][1]["color"] = ACCENT
    return strip


def respawn():
    """Over the arena's middle while the own body waits for its respawn: "You died — back in N s" (RespawnNotice)."""
    strip = {"name": "Respawn", "active": False, "components": [
        rect([0.5, 0.5], [0, -150], [560, 70]), {"type": "Image", "sprite": "panel", "color": PANEL_SOLID}],
        "children": [label("Message", "", [0.5, 0.5], [0, 0], [540, 60], font=34)]}
    strip["children"][0]["components"][1]["color"] = DANGER
    return strip


def canvas():
    return {"name": "Canvas", "components": [
        {"type": "Canvas"},
        {"type": "ConnectionLostPanel", "panel": "@Canvas/ConnectionLost",
         "message": "@Canvas/ConnectionLost/Message:Text"},
        {"type": "ReconnectingOverlay", "overlay": "@Canvas/Reconnecting"},
        {"type": "RespawnNotice", "notice": "@Canvas/Respawn", "message": "@Canvas/Respawn/Message:Text"}],
        "children": [play_layer(), respawn(), score_board(), paused(), reconnecting(), connection_lost(),
                     opponent_left()]}


def scene():
    return {"name": "Multiplayer", "templates": {"Row": row_template()}, "objects": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
            {"type": "Camera", "orthographicSize": 9, "background": SKY}]},
        {"name": "Audio", "components": [{"type": "AudioMangerMulti", "sound": [
            {"name": "PistolShot", "clip": "PistolShot", "volume": 0.5},
            {"name": "Theme", "clip": "Theme", "volume": 0.4, "loop": True}]}]},
        {"name": "Maps", "components": [{"type": "MapChooser", "map1": "@Maps/Map1", "map2": "@Maps/Map2"}],
         "children": [map1(), map2()]},
        spawn_manager(),
        {"name": "Timer", "components": [
            {"type": "NetworkView", "sceneViewId": 2},
            {"type": "Timer", "timerUI": "@Canvas/Play/TimerLabel:Text", "scoreBoard": "@Canvas/ScoreBoard",
             "scoreManager": "@ScoreManager"}]},
        {"name": "ScoreManager", "active": False, "components": [{"type": "ScoreManager"}]},
        {"name": "ScoreBoardButtons", "components": [{"type": "ScoreBoardButtons"}]},
        {"name": "GameResseter", "components": [{"type": "GameResseter"}]},
        {"name": "OpponentLeftNotice", "components": [{"type": "OpponentLeftPanel", "panel": "@Canvas/OpponentLeft",
                                                       "message": "@Canvas/OpponentLeft/Message:Text"}]},
        canvas()]}


def main(out):
    run.write(out / SCENE, scene())


if __name__ == "__main__":
    main(run.output_folder(__doc__.splitlines()[0]))
