#!/usr/bin/env python3
"""Writes the three single-player run scenes and their templates (content/scenes/04..06, content/templates/Run/).

The scenes share one layout and differ in the difficulty's classes and tuning (docs/tuning.md), so they are made
from this one description instead of being kept in step by hand. Edit here, run `python3 tools/make_run_scenes.py`,
commit the JSON it writes.

Paths tests and input scripts address: Canvas/HUD/Pause (PauseMenu; opens Canvas/Paused with Resume, MainMenu,
Quit), Canvas/GameOver (GameOverTu; Score, Coins, HighScore labels; Restart, MainMenu, AnotherLife buttons),
Canvas/AdLoader (the rewarded ad's waiting indicator; Cancel), Canvas/Joysticks (JoyController: Fixed Joystick, sized by
JoySTickSize, or Arrows/ArrowLeft and Arrows/ArrowRight), Counters (ScoreCounter, WeoponCounter,
MainGameHighScoreSaver), Progress (SavingNumbers), Ads (AdsManager).
"""
import argparse
import json
import pathlib

from gun_pictures import picture_parts
import world_looks

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Tuning per difficulty: see docs/tuning.md.
DIFFICULTIES = {
    "E": dict(scene="MainGame", file="04-MainGame.json", gun="ShootScript", shot="Bullet", brain="EnmeyAiBrainE",
              enemy_shot="EnmeyBulletE", health="EnemiHealthE", restart="RestartGameMain", gap=2.0,
              enemy_interval=2.2, enemy_shot_speed=7.0,
              enemy_spots=[["Run/EnemyE", "Run/Empty", "Run/Empty"]],
              crate_spots=[["Run/WeaponCrate", "Run/AmmoCrate", "Run/HealthBox", "Run/Empty"]], hazards=[],
              colour=[0.36, 0.72, 0.36, 1], sky=[0.55, 0.78, 0.95, 1]),
    "M": dict(scene="MainGameMediumL", file="05-MainGameMediumL.json", gun="ShootingScriptM", shot="BulletM",
              brain="ENmeyAIBrainM", enemy_shot="EnmeyBulletM", health="EnemiesHealthM", restart="RestartMGM",
              gap=3.0,
              enemy_interval=1.6, enemy_shot_speed=9.0, enemy_spots=[["Run/EnemyM", "Run/EnemyM", "Run/Empty"]],
              crate_spots=[["Run/WeaponCrate", "Run/HealthBox", "Run/Empty", "Run/Empty"]],
              hazards=[["Run/DeadSquare", "Run/Empty", "Run/Empty", "Run/Empty"]],
              colour=[0.78, 0.62, 0.32, 1], sky=[0.95, 0.70, 0.45, 1]),
    "H": dict(scene="MainGameHardL", file="06-MainGameHardL.json", gun="ShootScriptHard", shot="BulletHard",
              brain="EnmeyAIBrainH", enemy_shot="EnmeyBulletH", health="EnemeisHealthH", restart="RestartMGH",
              gap=3.5,
              enemy_interval=1.1, enemy_shot_speed=11.0,
              enemy_spots=[["Run/EnemyH", "Run/EnemyH", "Run/Empty"], ["Run/EnemyH", "Run/Empty"]],
              crate_spots=[["Run/WeaponCrate", "Run/HealthBox", "Run/Empty", "Run/Empty", "Run/Empty"]],
              hazards=[["Run/DeadSquare", "Run/DeadSquare", "Run/Empty"]],
              colour=[0.55, 0.50, 0.62, 1], sky=[0.30, 0.26, 0.42, 1]),
}

PLATFORM_WIDTH = 12.0
PLAYER_GRAVITY_SCALE = 0.8  # one jump (+8) rises 4.1 units: the 3.5-unit step from 8.5 to 12 with room to spare
# The camera: half-height 10, 3.5 units ahead of the player and 3 below it, so that the platforms' band (and the
# enemies, squares and pickups on it) stays above the touch controls at the bottom corners, and what can shoot the
# player within a second stays in view: 14 units behind it, 21 ahead, 7 above (bench/sightings).
CAMERA_SIZE = 10
CAMERA_OFFSET = [3.5, -3, -10]
# The platform stream's generation and destruction points, children of the camera: 31 units ahead of the player
# and 21 behind it, whatever the camera's offset, so the course is the same for any framing.
GENERATION_AHEAD, DESTRUCTION_BEHIND = 31, 21
PLAYER_START = [-3, 10.5]
HOLDER_KINDS = [  # PlayerM's holder fields by weapon, with the gun's look and rate of fire
    ("pistol", ["gun1", "gunholder2", "gunHolder3", "gunHolder4"], dict(size=[0.5, 0.22], interval=0.3)),
    ("rifle", ["rifleHolder1", "rifleHolder2", "rifleHolder3", "rifleHolder4"], dict(size=[0.9, 0.2], interval=0.12)),
    ("shotgun", ["shotGun1", "shotGun2", "shotGun3", "shotGun4"], dict(size=[0.8, 0.28], interval=0.45)),
    ("knife", ["knifeHolder1", "knifeHolder2", "knifeHolder3", "knifeHolder4"], dict(size=[0.45, 0.12])),
]
HOLDER_PLACES = [[0.45, 0.05], [0.35, 0.4], [0.35, -0.3], [0.25, 0.75]]  # primary, then the extras


def rect(anchor, position, size):
    return {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor, "position": position, "size": size}


def label(name, text, anchor, position, size, font=32, align="center"):
    return {"name": name, "components": [rect(anchor, position, size),
                                          {"type": "Text", "text": text, "fontSize": font, "alignment": align}]}


# The weapon icon's place on the HUD (top right, between the magazine label and the pause button).
WEAPON_ICON = dict(anchor=[1, 0], position=[-130, 44], plate=[60, 34], picture=[52, 26])


def weapon_icon(kind):
    """The HUD's picture of the weapon a primary holder holds: a canvas of its own under the holder, so it shows
    exactly while the holder is the one in hand. It draws before the HUD's canvas, under the pause panel."""
    at = WEAPON_ICON
    return {"name": "Icon", "components": [{"type": "Canvas"}], "children": [
        {"name": "Plate", "components": [rect(at["anchor"], at["position"], at["plate"]),
                                         {"type": "Image", "sprite": "rounded", "color": [0.08, 0.08, 0.14, 0.6]}]},
        {"name": "Picture", "components": [rect(at["anchor"], at["position"], at["picture"])],
         "children": picture_parts(kind)}]}


def holder(name, kind, look, place, d, primary):
    point = {"name": "Point", "position": [look["size"][0] * 0.6, 0]}
    sprite = {"type": "SpriteRenderer", "shape": "box", "size": look["size"], "sortingOrder": 3,
              "color": [0.75, 0.78, 0.82, 1] if kind == "knife" else [0.2, 0.2, 0.24, 1]}
    if kind == "knife":
        behaviour = {"type": "KnifeAttack", "attackPoint": f"@Player/{name}/Point", "attackrang": 0.9,
                     "enmeylayer": ["Enemy"]}
    else:
        behaviour = {"type": d["gun"], "shootingPoint": f"@Player/{name}/Point", "bulletTemplate": f"template:Run/Shot{d['key']}",
                     "startTimeBtwShots": look["interval"]}
        if d["gun"] == "ShootScript":
            behaviour["magzineSize"] = 30
        else:  # the fixed-magazine guns are wired to the scene's controls
            behaviour.update({"shootButton": "@/Canvas/Fighting/Shoot Joystick :ShootButton",
                              "shootingButton": "@/Canvas/Fighting/Shoot Joystick ",
                              "magazineText": "@/Canvas/HUD/magazine:Text"})
    return {"name": name, "active": primary and kind == "pistol", "position": place,
            "components": [sprite, behaviour], "children": [point] + ([weapon_icon(kind)] if primary else [])}


def player(d):
    holders, wiring = [], {}
    for kind, names, look in HOLDER_KINDS:
        for i, name in enumerate(names):
            holders.append(holder(name, kind, look, HOLDER_PLACES[i], d, i == 0))
            wiring[name] = f"@Player/{name}"
    controller = {"type": "PlayerM", "h": "@Player/H", "a": "@Player/A", **wiring,
                  "arrowL": "@/Canvas/Joysticks/Arrows/ArrowLeft", "arrowR": "@/Canvas/Joysticks/Arrows/ArrowRight",
                  "joyStcik": "@/Canvas/Joysticks/Fixed Joystick", "runSpeed": 5.0, "rb": "@Player:Rigidbody2D",
                  "joy": "@/Canvas/Fighting/Jump Joystick:JoyButton", "whatIsGround": ["Ground"],
                  "groundCheck": "@Player/Feet", "gunsImage": "@/Canvas/HUD/Weapon:Image", "pistol": "rounded",
                  "rifle": "bar", "sniper": "panel", "knife": "circle",
                  "joystick": "@/Canvas/Joysticks/Fixed Joystick:Joystick"}
    health = {"type": "PlayerHealthM", "maxHealth": 40, "joysticks": "@/Canvas/Joysticks", "score": "@/Canvas/HUD/Score",
              "fightingS": "@/Canvas/Fighting", "gameOver": "@/Canvas/GameOver", "playerObject": "@Player",
              "healthBar": "@/Canvas/HUD/Health:HealthBarPlayer"}
    return {"name": "Player", "tag": "Player", "layer": "Player", "components": [
        {"type": "Rigidbody2D", "gravityScale": PLAYER_GRAVITY_SCALE, "mass": 1.0},
        {"type": "BoxCollider2D", "size": [0.8, 1.6], "friction": 0.0},
        {"type": "SpriteRenderer", "shape": "capsule", "size": [0.8, 1.6], "color": [0.22, 0.45, 0.85, 1],
         "sortingOrder": 2},
        # A hit flashes the body red; the death bursts in the body's blue.
        {"type": "HitFlash", "body": "@Player:SpriteRenderer", "flashColor": [1.0, 0.45, 0.45, 1],
         "burstColor": [0.35, 0.6, 1.0, 1]},
        controller, health],
        "children": [
            {"name": "H", "position": [0, 0.5], "components": [
                {"type": "SpriteRenderer", "shape": "circle", "size": [0.55, 0.55], "color": [0.96, 0.8, 0.62, 1],
                 "sortingOrder": 3}]},
            {"name": "A", "active": False, "position": [0, 0.5], "components": [
                {"type": "SpriteRenderer", "shape": "circle", "size": [0.55, 0.55], "color": [0.96, 0.8, 0.62, 1],
                 "sortingOrder": 3}]},
            {"name": "Feet", "position": [0, -0.85]}] + holders}


def enemy(d):
    name = "Enemy"
    return {"name": name, "tag": "Enemy", "layer": "Enemy", "components": [
        {"type": "BoxCollider2D", "size": [0.9, 1.6]},
        {"type": "SpriteRenderer", "shape": "capsule", "size": [0.9, 1.6], "color": [0.78, 0.2, 0.2, 1],
         "sortingOrder": 2},
        {"type": "HitFlash", "body": f"@{name}:SpriteRenderer"},
        {"type": d["brain"], "startTimeBtwShots": d["enemy_interval"], "projectTile": f"template:Run/EnemyShot{d['key']}",
         "shootingPoint": f"@{name}/Gun/Point"},
        {"type": d["health"], "maxHealth": 20, "healthBar": f"@{name}/Bar:HealthBarenemyBehaviour",
         "gun": f"@{name}/Gun"},
        {"type": "PlatformDestoryer"}],
        "children": [
            {"name": "Gun", "position": [-0.5, 0.1], "components": [
                {"type": "SpriteRenderer", "shape": "box", "size": [0.6, 0.2], "color": [0.15, 0.15, 0.18, 1],
                 "sortingOrder": 3}],
             "children": [{"name": "Point", "position": [-0.5, 0], "rotation": 180}]},
            {"name": "Bar", "components": [
                {"type": "Canvas", "sortingOrder": -1},
                {"type": "HealthBarenemyBehaviour", "slider": f"@{name}/Bar/Slider:Slider",
                 "fill": f"@{name}/Bar/Slider/Tint:Image", "offset": [0, 1.25, 0], "gradient": BAR_GRADIENT}],
             "children": [{"name": "Slider", "components": [
                 rect([0.5, 0.5], [0, 0], [64, 9]),
                 {"type": "Slider", "minValue": 0, "maxValue": 20, "value": 20, "interactable": False,
                  "fillGradient": BAR_GRADIENT}],
                 "children": [{"name": "Tint", "components": [rect([0, 0.5], [-8, 0], [8, 8]),
                                                              {"type": "Image", "sprite": "circle"}]}]}]}]}


BAR_GRADIENT = {"keys": [{"time": 0, "color": [0.85, 0.15, 0.12]}, {"time": 0.5, "color": [0.95, 0.8, 0.2]},
                         {"time": 1, "color": [0.25, 0.8, 0.3]}]}


# How the two sides' shots look, told apart at a glance: the player's a long cyan tracer, the enemies' a red ball
# with a hot core. The hit boxes stay small and alike; only the pictures differ.
PLAYER_SHOT_LOOK = dict(shape="capsule", size=[0.7, 0.16], colour=[0.55, 0.95, 1.0, 1])
ENEMY_SHOT_LOOK = dict(shape="circle", size=[0.42, 0.42], colour=[0.95, 0.15, 0.30, 1],
                       core=dict(size=[0.18, 0.18], colour=[1.0, 0.85, 0.55, 1]))


def shot(cls, layer, look, size, speed):
    tree = {"name": "Shot", "layer": layer, "components": [
        {"type": "Rigidbody2D", "gravityScale": 0},
        {"type": "BoxCollider2D", "size": size, "isTrigger": True},
        {"type": "SpriteRenderer", "shape": look["shape"], "size": look["size"], "color": look["colour"],
         "sortingOrder": 4},
        {"type": cls, "speed": speed, "rb": "@Shot:Rigidbody2D"}]}
    if "core" in look:
        tree["children"] = [{"name": "Core", "components": [
            {"type": "SpriteRenderer", "shape": look["shape"], "size": look["core"]["size"],
             "color": look["core"]["colour"], "sortingOrder": 5}]}]
    return tree


def platform(d):
    children = [{"name": "Soil", "position": [0, -1.5], "components": [
        {"type": "SpriteRenderer", "shape": "box", "size": [PLATFORM_WIDTH, 2.2], "color": [0.45, 0.3, 0.2, 1]}]}]
    spots = [("EnemySpot", [1.5, 1.3], d["enemy_spots"]), ("CrateSpot", [-2.5, 0.95], d["crate_spots"]),
             ("HazardSpot", [4.6, 0.75], d["hazards"])]
    for base, place, lists in spots:
        for i, objects in enumerate(lists):
            children.append({"name": f"{base}{i + 1}", "position": [place[0] + 2.0 * i, place[1]],
                             "components": [{"type": "SpawnerGenrator",
                                             "objects": [f"template:{o}" for o in objects]}]})
    return {"name": "Platform", "layer": "Ground", "components": [
        {"type": "BoxCollider2D", "size": [PLATFORM_WIDTH, 1], "friction": 0.0},
        {"type": "SpriteRenderer", "shape": "box", "size": [PLATFORM_WIDTH, 1], "color": d["colour"]},
        {"type": "PlatformDestoryer"}], "children": children}


def pickup(name, components, size, colour, trigger, look):
    """A thing on the course: its box, drawn in `colour` (none: only its look's sprites), and the look's children."""
    sprite = [{"type": "SpriteRenderer", "shape": "box", "size": size, "color": colour, "sortingOrder": 1}]
    return {"name": name, "layer": "Pickup", "components": [
        {"type": "BoxCollider2D", "size": size, "isTrigger": trigger}] + (sprite if colour else []) + components +
        [{"type": "PlatformDestoryer"}], "children": look}


def shared_templates():
    return {
        "Run/Empty": {"name": "Empty", "components": [{"type": "PlatformDestoryer"}]},
        "Run/WeaponCrate": pickup("WeaponCrate", [{"type": "WoodenCrate1"}], [0.9, 0.9], [0.62, 0.42, 0.2, 1], False,
                                  world_looks.weapon_crate([0.9, 0.9])),
        "Run/AmmoCrate": pickup("AmmoCrate", [{"type": "AmooWoodenCrate", "shootScript": "@/Player/gun1:ShootScript"}],
                                [0.9, 0.7], [0.30, 0.36, 0.20, 1], False, world_looks.ammo_box([0.9, 0.7])),
        "Run/HealthBox": pickup("HealthBox", [{"type": "HealthBox", "playerHealth": "@/Player:PlayerHealthM"}],
                                [0.7, 0.7], [0.26, 0.70, 0.42, 1], True, world_looks.health_kit([0.7, 0.7])),
        # Instant death: the same red spikes as the tutorial's pit, in a glow.
        "Run/DeadSquare": pickup("DeadSquare", [{"type": "DeadSquare", "playerHealth": "@/Player:PlayerHealthM",
                                                 "anotherLifeButton": "@/Canvas/GameOver/AnotherLife"}],
                                 [1.2, 0.5], None, True,
                                 [{"name": "Look", "position": [0, 0.15], "children": world_looks.spikes(1.3, 0.8, 2)}]),
    }


# The arrow keys push the on-screen joystick left and right.
STICK_KEYS = [{"type": "KeyControl", "key": "left", "offset": [-110, 0]},
              {"type": "KeyControl", "key": "right", "offset": [110, 0]}]


def arrows():
    """The two on-screen arrows of the "Horizontal" axis; they show instead of the joystick when the settings chose
    them (JoyController)."""
    return {"name": "Arrows", "active": False, "children": [
        {"name": "ArrowLeft", "components": [
            rect([0, 1], [110, -120], [130, 130]), {"type": "AxisButton", "value": -1},
            {"type": "ControllerArrow"}, {"type": "KeyControl", "key": "left"}]},
        {"name": "ArrowRight", "components": [
            rect([0, 1], [270, -120], [130, 130]), {"type": "AxisButton", "value": 1},
            {"type": "ControllerArrow"}, {"type": "KeyControl", "key": "right"}]}]}


FIRE_PLACE = ([1, 1], [-330, -110], [150, 150])  # anchor, position, size


def fire_button():
    return {"name": "Shoot Joystick ", "components": [rect(*FIRE_PLACE),
                                                      {"type": "Image", "sprite": "circle",
                                                       "color": [0.85, 0.25, 0.2, 0.75]},
                                                      {"type": "ShootButton"}, {"type": "KeyControl", "key": "space"}],
            "children": [label("Label", "FIRE", [0.5, 0.5], [0, 0], [150, 150], font=28)]}


def reload_ring():
    """Over FIRE's place: the reload's progress while the gun hides FIRE."""
    return {"name": "Reload", "components": [rect(*FIRE_PLACE),
                                             {"type": "ReloadRing", "button": "@/Canvas/Fighting/Shoot Joystick "}]}


def jump_button():
    return {"name": "Jump Joystick", "components": [rect([1, 1], [-140, -160], [150, 150]),
                                                    {"type": "Image", "sprite": "circle",
                                                     "color": [0.25, 0.55, 0.9, 0.75]},
                                                    {"type": "JoyButton"}, {"type": "KeyControl", "key": "up"}],
            "children": [label("Label", "JUMP", [0.5, 0.5], [0, 0], [150, 150], font=28)]}


def hud(d):
    # The image JoySTickSize sizes from the saved length and width (invisible: the joystick draws itself).
    stick_size = [{"type": "Image", "sprite": "circle", "color": [1, 1, 1, 0]},
                  {"type": "JoySTickSize", "joyS": "@Canvas/Joysticks/Fixed Joystick"}]
    health = {"name": "Health", "components": [
        rect([0, 0], [200, 44], [300, 24]),
        {"type": "Slider", "minValue": 0, "maxValue": 40, "value": 40, "interactable": False,
         "fillGradient": BAR_GRADIENT},
        {"type": "HealthBarPlayer", "slider": "@Canvas/HUD/Health:Slider", "fill": "@Canvas/HUD/Health/Heart:Image",
         "gradient": BAR_GRADIENT}],
        "children": [{"name": "Heart", "components": [rect([0, 0.5], [-22, 0], [28, 28]),
                                                      {"type": "Image", "sprite": "circle"}]}]}
    return {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "HUD", "children": [
            health,
            dict(label("Score", "0", [0.5, 0], [0, 60], [200, 50], font=44),
                 children=[label("Kills", "KILLS", [0.5, 0], [0, -12], [200, 30], font=20)]),
            label("magazine", "30/30", [1, 0], [-230, 44], [140, 40], font=30, align="right"),
            # The image PlayerM sets by weapon; clear, as the held gun's own icon (weapon_icon) draws the picture.
            {"name": "Weapon", "components": [rect(WEAPON_ICON["anchor"], WEAPON_ICON["position"],
                                                   WEAPON_ICON["plate"]),
                                              {"type": "Image", "sprite": "rounded", "color": [1, 1, 1, 0]}]},
            # Escape clicks it (cancel), and so does the window losing the focus, while the run shows it.
            {"name": "Pause", "components": [rect([1, 0], [-50, 44], [56, 56]),
                                             {"type": "Button", "shape": "rounded", "cancel": True,
                                              "onClick": "@Canvas/HUD/Pause:PauseMenu.PauseButton"},
                                             {"type": "ClickOnFocusLoss"},
                                             {"type": "PauseMenu", "pauseMenuUi": "@Canvas/Paused"}],
             "children": [label("Label", "II", [0.5, 0.5], [0, 0], [56, 56], font=26)]}]},
        {"name": "Joysticks", "components": [{"type": "JoyController", "joyStick": "@Canvas/Joysticks/Fixed Joystick",
                                              "arrowM": "@Canvas/Joysticks/Arrows"}], "children": [
            {"name": "Fixed Joystick", "components": [rect([0, 1], [180, -170], [230, 230]),
                                                      {"type": "Joystick", "snapY": 0.5}] + STICK_KEYS + stick_size},
            arrows()]},
        {"name": "Fighting", "children": [fire_button(), jump_button(), reload_ring()]},
        game_over(d),
        paused(),
        ad_loader()]}


def dimmed(name, active=False, components=()):
    return {"name": name, "active": active, "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
        {"type": "Image", "sprite": "rect", "color": [0.05, 0.05, 0.1, 0.72]}] + list(components)}


def button(name, text, position, size, on_click, font=28, colour=None, anchor=(0.5, 0.5), children=(),
           cancel=False):
    """A labelled button; a `cancel` one is what Escape clicks while its panel is in front (Back, Resume)."""
    face = {"type": "Button", "shape": "rounded", "onClick": on_click}
    if colour:
        face["color"] = colour
    if cancel:
        face["cancel"] = True
    return {"name": name, "components": [rect(list(anchor), position, size), face],
            "children": [label("Label", text, [0.5, 0.5], [0, 0], size, font=font)] + list(children)}


GOOD = [0.36, 0.85, 0.55, 1]
ACCENT = [1.00, 0.78, 0.25, 1]


def game_over(d):
    """The panel the player's death shows: the run's score, the coins it earned, the high score, and the ways on."""
    panel = dimmed("GameOver", components=[
        {"type": "GameOverTu", "coins": "@Canvas/GameOver/Coins:Text", "highScoreT": "@Canvas/GameOver/Score:Text",
         "fSystem": "@Canvas/Fighting", "sSystem": "@Canvas/Joysticks", "gameOverDeathUi": "@Canvas/GameOver"}])
    panel["children"] = [
        label("Title", "GAME OVER", [0.5, 0.5], [0, -250], [600, 90], font=72),
        {"name": "Panel", "components": [rect([0.5, 0.5], [0, -40], [560, 300]),
                                         {"type": "Image", "sprite": "panel", "color": [0.16, 0.17, 0.26, 0.95]}]},
        label("ScoreCaption", "SCORE", [0.5, 0.5], [0, -150], [400, 36], font=26),
        label("Score", "0 ", [0.5, 0.5], [0, -105], [400, 60], font=56),
        label("Coins", "Coins Earned: 0", [0.5, 0.5], [0, -40], [500, 44], font=32),
        label("HighScore", "0", [0.5, 0.5], [0, 10], [500, 44], font=32),
        button("Restart", "Play again", [-135, 75], [240, 66], f"@Canvas/GameOver:GameOverTu.{d['restart']}",
               colour=GOOD),
        button("MainMenu", "Main menu", [135, 75], [240, 66], "@Canvas/GameOver:GameOverTu.MainMenuTe"),
        button("AnotherLife", "Watch an ad for a life", [0, 215], [420, 70], "@Ads:AdsManager.CreateAndLoadRewardedAd",
               font=26, colour=ACCENT)]
    return panel


def paused():
    panel = dimmed("Paused")
    panel["children"] = [
        label("Title", "PAUSED", [0.5, 0.5], [0, -170], [600, 90], font=72),
        button("Resume", "Resume", [0, -40], [320, 76], "@Canvas/HUD/Pause:PauseMenu.Resume", font=32, colour=GOOD,
               cancel=True),
        button("MainMenu", "Main menu", [0, 60], [320, 76], "@Canvas/HUD/Pause:PauseMenu.MainMenu", font=32),
        button("Quit", "Quit", [0, 160], [320, 76], "@Canvas/HUD/Pause:PauseMenu.Quit", font=32,
               colour=[0.93, 0.30, 0.30, 1])]
    return panel


def ad_loader():
    """The waiting indicator of the rewarded ad, with its way out (the menu's too). Its frame is nearly opaque, so
    the buttons under it do not show through."""
    panel = dimmed("AdLoader")
    panel["children"] = [
        {"name": "Frame", "components": [rect([0.5, 0.5], [0, 0], [560, 300]),
                                         {"type": "Image", "sprite": "panel", "color": [0.09, 0.09, 0.20, 0.97]}]},
        {"name": "Spinner", "components": [rect([0.5, 0.5], [0, -70], [70, 70]),
                                           {"type": "Image", "sprite": "circle", "color": ACCENT}]},
        label("Caption", "Loading the ad...", [0.5, 0.5], [0, 10], [520, 56], font=34),
        button("Cancel", "Cancel", [0, 95], [240, 64], "@Ads:AdsManager.canceller", cancel=True)]
    return panel


def scene(key, d):
    d = dict(d, key=key)
    first_enemy = {"template": f"Run/Enemy{key}", "position": [4.5, 9.8]}
    return {"name": d["scene"], "objects": [
        {"name": "Main Camera", "tag": "MainCamera",
         "position": [PLAYER_START[0] + CAMERA_OFFSET[0], PLAYER_START[1] + CAMERA_OFFSET[1], CAMERA_OFFSET[2]],
         "components": [
            {"type": "Camera", "orthographicSize": CAMERA_SIZE, "background": d["sky"]},
            {"type": "CameraFollow", "target": "@Player", "offset": CAMERA_OFFSET}],
            "children": [{"name": "GenerationPoint", "position": [GENERATION_AHEAD - CAMERA_OFFSET[0], 0]},
                         {"name": "PlatformDestructionPoint",
                          "position": [-DESTRUCTION_BEHIND - CAMERA_OFFSET[0], 0]}]},
        {"name": "Audio", "components": [{"type": "AudioManagerGameMAin", "sound": [
            {"name": "PistolShot", "clip": "PistolShot", "volume": 0.5},
            {"name": "Themee", "clip": "Themee", "volume": 0.45, "loop": True}]}]},
        {"name": "Platform Generator", "position": [0, 8.5], "components": [
            {"type": "PlatformGenrator", "thePlatform": f"template:Run/Platform{key}",
             "generationPoint": "@Main Camera/GenerationPoint", "distanceBetween": d["gap"]}],
            "children": [{"name": "Pit", "position": [-40, -10], "components": [
                {"type": "Rigidbody2D", "bodyType": "kinematic"},
                {"type": "BoxCollider2D", "size": [140, 2], "isTrigger": True},
                {"type": "DeadSquare", "playerHealth": "@Player:PlayerHealthM",
                 "anotherLifeButton": "@Canvas/GameOver/AnotherLife"}]}]},
        {"name": "Start", "template": f"Run/Platform{key}Start", "position": [0, 8.5]},
        first_enemy,
        {"template": f"Run/Player{key}", "name": "Player", "position": PLAYER_START},
        {"name": "Counters", "components": [{"type": "ScoreCounter", "scoreT": "@Canvas/HUD/Score:Text"},
                                            {"type": "WeoponCounter"},
                                            {"type": "MainGameHighScoreSaver",
                                             "score": "@Canvas/GameOver/HighScore:Text",
                                             "death": "@Canvas/GameOver"}]},
        {"name": "Progress", "components": [{"type": "SavingNumbers", "death": "@Canvas/GameOver"}]},
        {"name": "Ads", "components": [{"type": "AdsManager", "loader": "@Canvas/AdLoader"}]},
        hud(d)]}, d


# The step the course's jumps must clear: from the lowest platform height to the highest, across the difficulty's gap.
LOW_HEIGHT, HIGH_HEIGHT = 8.5, 12.0
CROSSING_START = -2.0  # the player's x on the low platform at the start, 8 units before its edge
CROSSING_FAR_WIDTH = 40.0  # the high platform is long enough to land and run on for the rest of the run
TESTS = pathlib.Path("tests") / "scenes"  # where the crossing scenes go, under the output folder


def crossing(key, d):
    """A scene of one step, the worst of the difficulty: the real player, controls and camera over the low platform
    and, across the gap, the high one (tests/scenes/crossing_test.cpp jumps it once per take-off frame)."""
    tree, d = scene(key, d)
    kept = [o for o in tree["objects"] if o.get("name") not in ("Platform Generator", "Start", "Player", None)]
    low = platform(d)
    low["name"] = "Low"
    low["children"] = low["children"][:1]
    low["components"] = low["components"][:2]  # no destroyer: the course stays
    low["position"] = [0, LOW_HEIGHT]
    high = {"name": "High", "layer": "Ground", "position": [PLATFORM_WIDTH / 2 + d["gap"] + CROSSING_FAR_WIDTH / 2,
                                                             HIGH_HEIGHT],
            "components": [{"type": "BoxCollider2D", "size": [CROSSING_FAR_WIDTH, 1], "friction": 0.0},
                           {"type": "SpriteRenderer", "shape": "box", "size": [CROSSING_FAR_WIDTH, 1],
                            "color": d["colour"]}]}
    # Standing on the low platform from the first frame: its top plus half the player's height.
    standing = LOW_HEIGHT + 0.5 + 0.8 + 0.01
    player_at = {"template": f"Run/Player{key}", "name": "Player", "position": [CROSSING_START, standing]}
    return {"name": f"Crossing{key}", "objects": kept[:1] + [low, high, player_at] + kept[1:]}


def write(path, value):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(value, indent=1) + "\n")


def output_folder(description):
    """The folder a generator writes into, laid out as the repository (content/scenes, content/templates,
    tests/scenes): `--out DIR` on the command line, else the repository itself."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--out", type=pathlib.Path, default=ROOT,
                        help="write under this folder instead of the repository (content/..., tests/scenes/...)")
    return parser.parse_args().out


def main(out):
    content = out / "content"
    for name, tree in shared_templates().items():
        write(content / "templates" / f"{name}.json", tree)
    for key, base in DIFFICULTIES.items():
        tree, d = scene(key, base)
        write(content / "scenes" / d["file"], tree)
        start = platform(d)
        start["children"] = start["children"][:1]  # the first platform carries nothing of its own
        templates = {
            f"Run/Player{key}": player(d),
            f"Run/Enemy{key}": enemy(d),
            f"Run/Platform{key}": platform(d),
            f"Run/Platform{key}Start": start,
            f"Run/Shot{key}": shot(d["shot"], "PlayerShot", PLAYER_SHOT_LOOK, [0.32, 0.14], 20.0),
            f"Run/EnemyShot{key}": shot(d["enemy_shot"], "EnemyShot", ENEMY_SHOT_LOOK, [0.3, 0.14],
                                        d["enemy_shot_speed"]),
        }
        for name, tree in templates.items():
            write(content / "templates" / f"{name}.json", tree)
        write(out / TESTS / f"crossing-{key}.json", crossing(key, base))


if __name__ == "__main__":
    main(output_folder(__doc__.splitlines()[0]))
