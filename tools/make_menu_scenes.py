#!/usr/bin/env python3
"""Writes the two tutorial scenes, the loading scene and the main menu (content/scenes/00..03) and their templates
(content/templates/Tutorial/).

Edit here, run `python3 tools/make_menu_scenes.py`, commit the JSON it writes. The tutorials share the run scenes'
controls (tools/make_run_scenes.py), so the same thumbs find the same buttons everywhere.

Object paths that tests and input scripts address (canvas y grows downwards; see docs/formats.md):

  Tutorial1 and Tutorial2
    Player                              Playerr, PlayerHealth; Player/gun1 is the gun (Tutorial1: shown by the pickup)
    Canvas/HUD/Tutorial/Message         the message label (GameControllerT1 / GameController write it)
    Canvas/Joysticks/Fixed Joystick     the movement joystick; Canvas/Joysticks/Jump Joystick the jump button
    Canvas/Fighting/Shoot Joystick      the fire button (name with a trailing blank: "Shoot Joystick ")
    Pit                                 the TutorialDeadlySqaure under the level
    Progress                            SavingNumbers (and LoaderChecker in Tutorial1)
  Tutorial1
    GunPickUp                           WeaponPickUp; Target: EnemyTu with its bar Target/Bar
  Tutorial2
    Crate                               the wooden crate (inactive until the messages show it)
    Enemy                               EnemyAIBrain + EnemyHealthT2 (inactive until "Kill the enemy")
    Canvas/GameOver/Retry               restarts Tutorial2 after the player's death
  Loading
    Loader                              LevelLoader; Canvas/Loading/Bar (Slider), Canvas/Loading/Percent (Text)
  MainMenus
    Canvas/Coins/Value                  the coin label (MenuControllor.coin)
    Canvas/Menu/{Play,Shop,Settings,Modes,Quit,WatchAd}   (the menu's title sits in it too, hidden with it)
    Canvas/Difficulty/{Easy,Medium,Hard,Back}
    Canvas/Settings                     SettingsMenu; Volume (Slider), Quality and Control (Dropdown), Length and
                                        Width (InputField), SizeMessage (why a size was refused), Reset (asks in
                                        Canvas/Settings/Confirm: Yes/No), Back
    Canvas/Modes/{Multiplayer,Back}
    Canvas/Shop                         the shop's panel: the eleven objects of Shop by their field names
                                        (Canvas/Shop/KnifeBuy ...), Back; the Shop component is on Menu Logic
    Canvas/AdLoader                     the waiting indicator of the rewarded ad; Canvas/AdLoader/Cancel
    Ads, Progress, Menu Logic, Audio    AdsManager, SavingNumbers, MenuControllor, AudioManagerMain
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_run_scenes as run  # noqa: E402  (the shared control layout and the UI helpers)
from gun_pictures import picture_parts  # noqa: E402
import world_looks  # noqa: E402


# Colours of docs/look.md (render/palette.h), for the images the scene data tints.
ACCENT = [1.00, 0.78, 0.25, 1]
GOOD = [0.36, 0.85, 0.55, 1]
DANGER = [0.93, 0.30, 0.30, 1]
PANEL = [0.09, 0.09, 0.20, 0.82]
PANEL_SOLID = [0.09, 0.09, 0.20, 0.97]  # panels over the menu: nothing of the title shows through
DIM = [0.03, 0.02, 0.08, 0.72]
SKY = [0.10, 0.12, 0.27, 1]

rect = run.rect
label = run.label
write = run.write

# The object whose operations open and close panels: the runtime's ShowHide shows and hides objects by path.
SWITCH = "@Switch:ShowHide"


def show(path):
    return f"{SWITCH}.Show({path})"


def hide(path):
    return f"{SWITCH}.Hide({path})"


def fill():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


def button(name, text, anchor, position, size, on_click, font=30, color=None, children=(), cancel=False):
    """The run scenes' button, placed by any anchor (the menu's buttons sit at the screen's edges too)."""
    return run.button(name, text, position, size, on_click, font=font, colour=color, anchor=anchor, children=children,
                      cancel=cancel)


def panel(name, size, children, active=False, components=(), position=(0, 0)):
    """A centred panel over a dimmed screen: the dim catches the pointers meant for what lies under it."""
    return {"name": name, "active": active, "components": [fill(), {"type": "Image", "color": DIM}] +
            list(components), "children": [
                {"name": "Frame", "components": [rect([0.5, 0.5], list(position), size),
                                                 {"type": "Image", "sprite": "panel", "color": PANEL_SOLID}]}] +
            children}


def camera(background, follow=None, size=7):
    components = [{"type": "Camera", "orthographicSize": size, "background": background}]
    if follow:
        components.append({"type": "CameraFollowTutorial", "target": "@Player", "offset": follow})
    return {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -10], "components": components}


# ---------------------------------------------------------------------------------------------------------------
# Tutorials


def ground(name, left, right, top=0.5, colour=(0.36, 0.72, 0.36, 1)):
    width = right - left
    return {"name": name, "layer": "Ground", "position": [(left + right) / 2, top - 0.5], "components": [
        {"type": "BoxCollider2D", "size": [width, 1], "friction": 0.0},
        {"type": "SpriteRenderer", "shape": "box", "size": [width, 1], "color": list(colour)}],
        "children": [{"name": "Soil", "position": [0, -1.6], "components": [
            {"type": "SpriteRenderer", "shape": "box", "size": [width, 2.2], "color": [0.45, 0.3, 0.2, 1]}]}]}


def wall(name, x, height=6.0):
    return {"name": name, "layer": "Ground", "position": [x, height / 2], "components": [
        {"type": "BoxCollider2D", "size": [1, height], "friction": 0.0},
        {"type": "SpriteRenderer", "shape": "box", "size": [1, height], "color": [0.45, 0.3, 0.2, 1]}]}


def pit(left, right, gaps):
    """The hazard under the whole level; red spikes mark it where a gap shows it, at the bottom of a dark shaft
    through the ground's band (the sky and its sun do not show through a pit)."""
    spikes = []
    for i, (x, w) in enumerate(gaps):
        at = x - (left + right) / 2
        spikes.append({"name": f"Shaft{i + 1}", "position": [at, 1.9], "components": [
            {"type": "SpriteRenderer", "shape": "box", "size": [w, 3.2], "color": [0.16, 0.10, 0.13, 1],
             "sortingOrder": -1}]})
        spikes.append({"name": f"Spikes{i + 1}", "position": [at, 1.2], "children": world_looks.spikes(w, 0.8)})
    return {"name": "Pit", "position": [(left + right) / 2, -3], "components": [
        {"type": "Rigidbody2D", "bodyType": "kinematic"},
        {"type": "BoxCollider2D", "size": [right - left, 2], "isTrigger": True},
        {"type": "TutorialDeadlySqaure"}], "children": spikes}


def gun(name, active, place):
    return {"name": name, "active": active, "position": place, "components": [
        {"type": "SpriteRenderer", "shape": "box", "size": [0.5, 0.22], "color": [0.2, 0.2, 0.24, 1],
         "sortingOrder": 3},
        {"type": "ShootScriptTutorial", "shootingPoint": f"@Player/{name}/Point",
         "bulletTemplate": "template:Tutorial/Shot", "startTimeBtwShots": 0.3,
         "shootButton": "@/Canvas/Fighting/Shoot Joystick :ShootButton",
         "shootingButton": "@/Canvas/Fighting/Shoot Joystick ", "magazineText": "@/Canvas/HUD/magazine:Text"}],
        "children": [{"name": "Point", "position": [0.3, 0]}]}


def tutorial_player(level, armed, game_over):
    """The tutorial's hero: Playerr with the run scenes' body; `armed` starts it with the gun in hand. Nothing hurts
    the player in the first tutorial, so only the second has a game-over panel."""
    head = {"type": "SpriteRenderer", "shape": "circle", "size": [0.55, 0.55], "color": [0.96, 0.8, 0.62, 1],
            "sortingOrder": 3}
    return {"name": "Player", "tag": "Player", "layer": "Player", "components": [
        {"type": "Rigidbody2D", "gravityScale": 1.0, "mass": 1.0},
        {"type": "BoxCollider2D", "size": [0.8, 1.6], "friction": 0.0},
        {"type": "SpriteRenderer", "shape": "capsule", "size": [0.8, 1.6], "color": [0.22, 0.45, 0.85, 1],
         "sortingOrder": 2},
        {"type": "Playerr", "h": "@Player/H", "a": "@Player/A", "gun1": "@Player/gun1", "currentTlevel": level,
         "runSpeed": 5.0, "rb": "@Player:Rigidbody2D", "joy": "@/Canvas/Joysticks/Jump Joystick:JoyButton",
         "whatIsGround": ["Ground"], "groundCheck": "@Player/Feet",
         "joystick": "@/Canvas/Joysticks/Fixed Joystick:Joystick", "savingNum": "@/Progress:SavingNumbers"},
        {"type": "PlayerHealth", "maxHealth": 40, "joysticks": "@/Canvas/Joysticks", "score": "@/Canvas/HUD/Health",
         "tuText": "@/Canvas/HUD/Tutorial", "fightingS": "@/Canvas/Fighting",
         "gameOver": "@/Canvas/GameOver" if game_over else None,
         "healthBar": "@/Canvas/HUD/Health:HealthBarPlayer"}],
        "children": [
            {"name": "H", "active": not armed, "position": [0, 0.5], "components": [head]},
            {"name": "A", "active": armed, "position": [0, 0.5], "components": [head]},
            {"name": "Feet", "position": [0, -0.85]},
            gun("gun1", armed, [0.45, 0.05]),
            gun("gunholder2", False, [0.35, 0.4])]}


def enemy_bar(name):
    return {"name": "Bar", "components": [
        {"type": "Canvas", "sortingOrder": -1},
        {"type": "HealthBarenemyBehaviour", "slider": f"@{name}/Bar/Slider:Slider",
         "fill": f"@{name}/Bar/Slider/Tint:Image", "offset": [0, 1.25, 0], "gradient": run.BAR_GRADIENT}],
        "children": [{"name": "Slider", "components": [
            rect([0.5, 0.5], [0, 0], [64, 9]),
            {"type": "Slider", "minValue": 0, "maxValue": 20, "value": 20, "interactable": False,
             "fillGradient": run.BAR_GRADIENT}],
            "children": [{"name": "Tint", "components": [rect([0, 0.5], [-8, 0], [8, 8]),
                                                         {"type": "Image", "sprite": "circle"}]}]}]}


def enemy_body(name, position, health, active=True, extra=(), children=()):
    return {"name": name, "tag": "Enemy", "layer": "Enemy", "active": active, "position": position, "components": [
        {"type": "BoxCollider2D", "size": [0.9, 1.6]},
        {"type": "SpriteRenderer", "shape": "capsule", "size": [0.9, 1.6], "color": [0.78, 0.2, 0.2, 1],
         "sortingOrder": 2}] + list(extra) + [health, {"type": "HitFlash", "body": f"@{name}:SpriteRenderer"}],
        "children": list(children) + [enemy_bar(name)]}


def tutorial_hud(message):
    """The run scenes' controls, plus the message label at the top; jump sits with the joystick, so that the
    second tutorial can hold the fire button back until its messages show it."""
    stick_keys = [{"type": "KeyControl", "key": "left", "offset": [-110, 0]},
                  {"type": "KeyControl", "key": "right", "offset": [110, 0]}]
    health = {"name": "Health", "components": [
        rect([0, 0], [200, 44], [300, 24]),
        {"type": "Slider", "minValue": 0, "maxValue": 40, "value": 40, "interactable": False,
         "fillGradient": run.BAR_GRADIENT},
        {"type": "HealthBarPlayer", "slider": "@Canvas/HUD/Health:Slider", "fill": "@Canvas/HUD/Health/Heart:Image",
         "gradient": run.BAR_GRADIENT}],
        "children": [{"name": "Heart", "components": [rect([0, 0.5], [-22, 0], [28, 28]),
                                                      {"type": "Image", "sprite": "circle"}]}]}
    # The message and its box in one group: the player's death hides both (PlayerHealth.tuText).
    messages = {"name": "Tutorial", "children": [
        {"name": "Box", "components": [rect([0.5, 0], [0, 120], [900, 76]),
                                       {"type": "Image", "sprite": "panel", "color": PANEL}]},
        {"name": "Message", "components": [rect([0.5, 0], [0, 120], [880, 70]),
                                           {"type": "Text", "text": "", "fontSize": 38, "color": ACCENT}] + message}]}
    return [
        {"name": "HUD", "children": [
            health,
            label("magazine", "30/30", [1, 0], [-90, 44], [140, 40], font=30, align="right"),
            messages]},
        {"name": "Joysticks", "children": [
            {"name": "Fixed Joystick", "components": [rect([0, 1], [180, -170], [230, 230]),
                                                      {"type": "Joystick", "snapY": 0.5}] + stick_keys},
            {"name": "Jump Joystick", "components": [rect([1, 1], [-140, -160], [150, 150]),
                                                     {"type": "Image", "sprite": "circle",
                                                      "color": [0.25, 0.55, 0.9, 0.75]},
                                                     {"type": "JoyButton"}, {"type": "KeyControl", "key": "up"}],
             "children": [label("Label", "JUMP", [0.5, 0.5], [0, 0], [150, 150], font=28)]}]}]


def fighting(active):
    return {"name": "Fighting", "active": active, "children": [
        {"name": "Shoot Joystick ", "components": [rect([1, 1], [-330, -110], [150, 150]),
                                                   {"type": "Image", "sprite": "circle",
                                                    "color": [0.85, 0.25, 0.2, 0.75]},
                                                   {"type": "ShootButton"}, {"type": "KeyControl", "key": "space"}],
         "children": [label("Label", "FIRE", [0.5, 0.5], [0, 0], [150, 150], font=28)]}]}


def tutorial_audio():
    return {"name": "Audio", "components": [{"type": "AudioManager", "sound": [
        {"name": "PistolShot", "clip": "PistolShot", "volume": 0.5},
        {"name": "Theme", "clip": "Theme", "volume": 0.45, "loop": True}]}]}


def tutorial_templates():
    return {
        "Tutorial/Shot": run.shot("Bullet", "PlayerShot", run.PLAYER_SHOT_LOOK, [0.32, 0.14], 20.0),
        "Tutorial/EnemyShot": run.shot("EnemyBullet", "EnemyShot", run.ENEMY_SHOT_LOOK, [0.3, 0.14], 7.0),
    }


# Tutorial1: run right, grab the gun, jump the gap, shoot the target on the far platform.
T1_GAP = (10.0, 12.5)


def tutorial1():
    target = enemy_body("Target", [22, 1.3], {
        "type": "EnemyTu", "player": "@Player:Playerr", "maxHealth": 20,
        "healthBar": "@Target/Bar:HealthBarenemyBehaviour"})
    pickup = {"name": "GunPickUp", "layer": "Pickup", "position": [2, 1.2], "components": [
        {"type": "BoxCollider2D", "size": [0.9, 0.9], "isTrigger": True},
        {"type": "SpriteRenderer", "shape": "box", "size": [0.7, 0.3], "color": [0.2, 0.2, 0.24, 1],
         "sortingOrder": 1},
        {"type": "WeaponPickUp", "game": "@Player/gun1", "text": "@Canvas/HUD/Tutorial/Message:Text",
         "gameController": "@Canvas/HUD/Tutorial/Message"}],
        "children": [{"name": "Glow", "components": [
            {"type": "SpriteRenderer", "shape": "circle", "size": [1.1, 1.1], "color": [1.0, 0.78, 0.25, 0.35]}]}]}
    player = tutorial_player(0, armed=False, game_over=False)
    player["position"] = [-4, 1.4]
    return {"name": "Tutorial1", "objects": [
        camera([0.55, 0.78, 0.95, 1], follow=[5, -0.5, -10]),
        tutorial_audio(),
        {"name": "Level", "children": [ground("Ground1", -10, T1_GAP[0]), ground("Ground2", T1_GAP[1], 30),
                                       wall("WallLeft", -10.5), wall("WallRight", 30.5)]},
        pit(-20, 40, [((T1_GAP[0] + T1_GAP[1]) / 2, T1_GAP[1] - T1_GAP[0])]),
        pickup,
        target,
        player,
        {"name": "Progress", "components": [{"type": "SavingNumbers"}, {"type": "LoaderChecker"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": tutorial_hud(
            [{"type": "GameControllerT1", "m_MyText": "@Canvas/HUD/Tutorial/Message:Text"}]) + [fighting(True)]}]}


# Tutorial2: the crate and the enemy wait for their messages; the enemy stands beyond a gap and shoots back.
T2_GAP = (14.0, 16.5)


def tutorial2():
    crate = {"name": "Crate", "active": False, "layer": "Pickup", "position": [8, 0.95], "components": [
        {"type": "BoxCollider2D", "size": [0.9, 0.9]},
        {"type": "SpriteRenderer", "shape": "box", "size": [0.9, 0.9], "color": [0.62, 0.42, 0.2, 1],
         "sortingOrder": 1},
        {"type": "WoodenCrate", "gunholder2": "@/Player/gunholder2"}], "children": world_looks.weapon_crate([0.9, 0.9])}
    enemy = enemy_body("Enemy", [26, 1.3], {
        "type": "EnemyHealthT2", "gun": "@Enemy/Gun", "maxHealth": 20, "player": "@Player:Playerr",
        "enemyAI": "@Enemy:EnemyAIBrain", "healthBar": "@Enemy/Bar:HealthBarenemyBehaviour"}, active=False,
        extra=[{"type": "EnemyAIBrain", "startTimeBtwShots": 1.0, "projectTile": "template:Tutorial/EnemyShot",
                "shootingPoint": "@Enemy/Gun/Point"}],
        children=[{"name": "Gun", "position": [-0.5, 0.1], "components": [
            {"type": "SpriteRenderer", "shape": "box", "size": [0.6, 0.2], "color": [0.15, 0.15, 0.18, 1],
             "sortingOrder": 3}], "children": [{"name": "Point", "position": [-0.5, 0], "rotation": 180}]}])
    player = tutorial_player(1, armed=True, game_over=True)
    player["position"] = [-4, 1.4]
    game_over = panel("GameOver", [560, 300], [
        label("Title", "DEFEATED", [0.5, 0.5], [0, -70], [520, 80], font=60),
        button("Retry", "Try again", [0.5, 0.5], [0, 60], [320, 76],
               "@Canvas/GameOver/Retry/Restart:GameOverTu.RestartTutorail",
               children=[{"name": "Restart", "active": False, "components": [{"type": "GameOverTu"}]}])])
    return {"name": "Tutorial2", "objects": [
        # Wider and further ahead than the first tutorial's: the enemy at the far end is in view while its shots
        # can reach the player, and so are the shots on their way.
        camera([0.95, 0.70, 0.45, 1], follow=[7, -0.5, -10], size=8),
        tutorial_audio(),
        {"name": "Level", "children": [ground("Ground1", -10, T2_GAP[0], colour=(0.78, 0.62, 0.32, 1)),
                                       ground("Ground2", T2_GAP[1], 34, colour=(0.78, 0.62, 0.32, 1)),
                                       wall("WallLeft", -10.5), wall("WallRight", 34.5)]},
        pit(-20, 44, [((T2_GAP[0] + T2_GAP[1]) / 2, T2_GAP[1] - T2_GAP[0])]),
        crate,
        enemy,
        player,
        {"name": "Progress", "components": [{"type": "SavingNumbers"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": tutorial_hud(
            [{"type": "GameController", "m_MyText": "@Canvas/HUD/Tutorial/Message:Text", "wooden_Crate": "@Crate",
              "fightS": "@Canvas/Fighting", "enemy": "@Enemy"}]) + [fighting(False), game_over]}]}


# ---------------------------------------------------------------------------------------------------------------
# Loading


def loading():
    return {"name": "Loading", "objects": [
        camera(SKY),
        {"name": "Loader", "components": [{"type": "LevelLoader", "loadingScreen": "@Canvas/Loading",
                                           "slider": "@Canvas/Loading/Bar:Slider",
                                           "progressText": "@Canvas/Loading/Percent:Text"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            label("Title", "RUNFIRE", [0.5, 0.5], [0, -140], [800, 120], font=96),
            {"name": "Loading", "active": False, "components": [fill()], "children": [
                label("Caption", "Loading...", [0.5, 0.5], [0, 10], [600, 60], font=36),
                {"name": "Bar", "components": [rect([0.5, 0.5], [0, 80], [720, 36]),
                                               {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0,
                                                "interactable": False}]},
                label("Percent", "0%", [0.5, 0.5], [0, 140], [400, 50], font=34)]}]}]}


# ---------------------------------------------------------------------------------------------------------------
# Main menu

# The shop's guns: (card, title, price, buy button, in-use marker, use button, the picture on the card).
GUNS = [
    ("Pistol", "PISTOL", None, None, "PistolText", "PistolButtonUsee", "pistol"),
    ("Rifle", "RIFLE", 200, "RifleButton", "RifleText", "RifleUseButton", "rifle"),
    ("ShotGun", "SHOTGUN", 120, "ShotGunBuy", "ShotGunText", "ShotGunUseButton", "shotgun"),
    ("Knife", "KNIFE", 45, "KnifeBuy", "KnifeText", "KnifeUse", "knife"),
]
BUY_OPS = {"RifleButton": "RifleButtonUse", "ShotGunBuy": "ShotGunButtonBuy", "KnifeBuy": "BuyKnife"}
USE_OPS = {"PistolButtonUsee": "PistolButtonUse", "RifleUseButton": "ButonUseForRifleNotPurchase",
           "ShotGunUseButton": "ShotGunUse", "KnifeUse": "KnifeUseButton"}


def shop():
    cards, controls, fields = [], [], {}
    card_w, gap = 250, 24
    for i, (card, title, price, buy, marker, use, look) in enumerate(GUNS):
        x = (i - 1.5) * (card_w + gap)
        cards.append({"name": f"{card}Card", "components": [rect([0.5, 0.5], [x, 20], [card_w, 330]),
                                                           {"type": "Image", "sprite": "panel",
                                                            "color": [0.16, 0.17, 0.30, 0.95]}],
                      "children": [
                          label("Title", title, [0.5, 0], [0, 34], [card_w, 44], font=30),
                          {"name": "Icon", "components": [rect([0.5, 0], [0, 108], [170, 70])],
                           "children": picture_parts(look)}]})
        if buy:
            controls.append(button(buy, f"BUY {price}", [0.5, 0.5], [x, 40], [200, 64],
                                   f"@Menu Logic:Shop.{BUY_OPS[buy]}", font=28, color=ACCENT))
            fields[buy] = f"@Canvas/Shop/{buy}"
        else:
            controls.append(label("PistolFree", "FREE", [0.5, 0.5], [x, 40], [200, 64], font=28))
        pistol = card == "Pistol"
        controls.append(dict(label(marker, "IN USE", [0.5, 0.5], [x, 126], [200, 60], font=28),
                             active=pistol))
        controls[-1]["components"][1]["color"] = GOOD
        controls.append(dict(button(use, "USE", [0.5, 0.5], [x, 126], [200, 60], f"@Menu Logic:Shop.{USE_OPS[use]}",
                                    font=28, color=GOOD), active=False))
        fields[marker] = f"@Canvas/Shop/{marker}"
        fields[use] = f"@Canvas/Shop/{use}"
    header = [label("Title", "WEAPON SHOP", [0.5, 0.5], [0, -200], [700, 70], font=52)]
    back = button("Back", "Back", [0.5, 0.5], [0, 250], [240, 64], [show("Canvas/Menu"), hide("Canvas/Shop")],
                  cancel=True)
    return panel("Shop", [1160, 560], header + cards + controls + [back], position=(0, 30)), fields


def settings():
    rows = [-155, -80, -5, 70, 145]

    def caption(name, text, y):
        return label(name, text, [0.5, 0.5], [-250, y], [300, 56], font=30, align="right")

    def entry(name, y, method, shown):
        return [{"name": name, "components": [rect([0.5, 0.5], [60, y], [200, 56]),
                                              {"type": "InputField", "placeholder": "60 to 400", "characterLimit": 4,
                                               "fontSize": 28,
                                               "onEndEdit": f"@Canvas/Settings:SettingsMenu.{method}"}]},
                label(shown, "", [0.5, 0.5], [250, y], [150, 56], font=28, align="left")]

    message = label("SizeMessage", "", [0.5, 0.5], [0, 195], [860, 34], font=22)
    message["components"][1]["color"] = DANGER
    children = [
        label("Title", "SETTINGS", [0.5, 0.5], [0, -225], [600, 70], font=52),
        caption("VolumeCaption", "Volume", rows[0]),
        {"name": "Volume", "components": [rect([0.5, 0.5], [130, rows[0]], [360, 40]),
                                          {"type": "Slider", "minValue": -40, "maxValue": 0, "value": 0,
                                           "onValueChanged": "@Canvas/Settings:SettingsMenu.SetVolume"}]},
        caption("QualityCaption", "Quality", rows[1]),
        {"name": "Quality", "components": [rect([0.5, 0.5], [130, rows[1]], [360, 56]),
                                           {"type": "Dropdown", "options": ["Low", "Medium", "High"], "value": 2,
                                            "fontSize": 28,
                                            "onValueChanged": "@Canvas/Settings:SettingsMenu.SetQuality"}]},
        caption("ControlCaption", "Controls", rows[2]),
        {"name": "Control", "components": [rect([0.5, 0.5], [130, rows[2]], [360, 56]),
                                           {"type": "Dropdown", "options": ["Joystick", "Arrows"], "value": 0,
                                            "fontSize": 28,
                                            "onValueChanged": "@Canvas/Settings:SettingsMenu.Controller"}]},
        caption("LengthCaption", "Stick width", rows[3]),
        *entry("Length", rows[3], "ReadInput", "LengthShown"),
        caption("WidthCaption", "Stick height", rows[4]),
        *entry("Width", rows[4], "ReadInput2", "WidthShown"),
        # Why an entered stick size was refused (SettingsMenu.sizeMessage); empty while the last entry was taken.
        message,
        button("Reset", "Reset game", [0.5, 0.5], [-150, 255], [260, 64], [show("Canvas/Settings/Confirm")],
               color=DANGER),
        button("Back", "Back", [0.5, 0.5], [150, 255], [260, 64], [show("Canvas/Menu"), hide("Canvas/Settings")],
               cancel=True),
        panel("Confirm", [620, 260], [
            label("Question", "Delete all progress and quit?", [0.5, 0.5], [0, -50], [580, 60], font=32),
            button("Yes", "Yes, reset", [0.5, 0.5], [-140, 50], [240, 64], "@Canvas/Settings:SettingsMenu.ResetGame",
                   color=DANGER),
            button("No", "No", [0.5, 0.5], [140, 50], [240, 64], [hide("Canvas/Settings/Confirm")], cancel=True)]),
    ]
    menu = {"type": "SettingsMenu", "lenght": "@Canvas/Settings/Length", "weidth": "@Canvas/Settings/Width",
            "textDisplay": "@Canvas/Settings/LengthShown:Text", "textDisplay2": "@Canvas/Settings/WidthShown:Text",
            "sizeMessage": "@Canvas/Settings/SizeMessage:Text"}
    # Each showing puts the controls on the choices in force (a reloaded menu would show the scene's own).
    in_force = {"type": "SettingsInForce", "volume": "@Canvas/Settings/Volume:Slider",
                "quality": "@Canvas/Settings/Quality:Dropdown", "control": "@Canvas/Settings/Control:Dropdown",
                "length": "@Canvas/Settings/Length:InputField", "width": "@Canvas/Settings/Width:InputField"}
    return panel("Settings", [900, 600], children, components=[menu, in_force], position=(0, 25))


def menu_buttons():
    play = ["@Canvas/Menu:MainMenu.PlayGame", show("Canvas/Difficulty"), hide("Canvas/Menu")]
    return {"name": "Menu", "components": [fill(), {"type": "MainMenu"}], "children": [
        label("Title", "RUNFIRE", [0.5, 0], [0, 150], [800, 130], font=110),
        button("Play", "PLAY", [0.5, 0.5], [0, -60], [360, 88], play, font=40, color=ACCENT),
        button("Shop", "Shop", [0.5, 0.5], [-95, 50], [170, 72], [show("Canvas/Shop"), hide("Canvas/Menu")]),
        button("Settings", "Settings", [0.5, 0.5], [95, 50], [170, 72],
               ["@Canvas/Menu:MainMenu.Settings", show("Canvas/Settings"), hide("Canvas/Menu")], font=26),
        button("Modes", "Modes", [0.5, 0.5], [-95, 140], [170, 72],
               ["@Canvas/Menu:MainMenu.Modes", show("Canvas/Modes"), hide("Canvas/Menu")]),
        button("Quit", "Quit", [0.5, 0.5], [95, 140], [170, 72], "@Canvas/Menu:MainMenu.QuitGame", color=DANGER),
        button("WatchAd", "Watch an ad: +5 coins", [1, 1], [-200, -60], [360, 72],
               "@Ads:AdsManager.CreateAndLoadRewardedAd", font=26, color=GOOD)]}


def difficulty():
    def choice(name, text, y, colour):
        return button(name, text, [0.5, 0.5], [0, y], [340, 76], f"@Canvas/Difficulty:PlayOption.{name}",
                      font=34, color=colour)
    return panel("Difficulty", [520, 520], [
        label("Title", "CHOOSE DIFFICULTY", [0.5, 0.5], [0, -190], [500, 60], font=40),
        choice("Easy", "Easy", -95, GOOD), choice("Medium", "Medium", 0, ACCENT), choice("Hard", "Hard", 95, DANGER),
        button("Back", "Back", [0.5, 0.5], [0, 200], [240, 64], [show("Canvas/Menu"), hide("Canvas/Difficulty")],
               cancel=True)],
        components=[{"type": "PlayOption"}])


def modes():
    return panel("Modes", [560, 380], [
        label("Title", "MODES", [0.5, 0.5], [0, -120], [500, 60], font=48),
        button("Multiplayer", "Multiplayer", [0.5, 0.5], [0, -10], [360, 80], "@Canvas/Modes:ModesShop.Multiplayer",
               font=34, color=ACCENT),
        button("Back", "Back", [0.5, 0.5], [0, 110], [240, 64], [show("Canvas/Menu"), hide("Canvas/Modes")],
               cancel=True)],
        components=[{"type": "ModesShop"}])


def main_menus():
    shop_panel, shop_fields = shop()
    coins = {"name": "Coins", "components": [rect([1, 0], [-150, 52], [250, 70]),
                                              {"type": "Image", "sprite": "panel", "color": PANEL}], "children": [
        {"name": "Icon", "components": [rect([0, 0.5], [40, 0], [40, 40]),
                                        {"type": "Image", "sprite": "circle", "color": ACCENT}]},
        dict(label("Value", "0", [0.5, 0.5], [25, 0], [160, 60], font=38, align="left"))]}
    coins["children"][1]["components"][1]["color"] = ACCENT
    return {"name": "MainMenus", "objects": [
        camera(SKY),
        {"name": "Audio", "components": [{"type": "AudioManagerMain", "sound": [
            {"name": "ButtonCicck", "clip": "ButtonCicck", "volume": 0.6},
            {"name": "Themee", "clip": "Themee", "volume": 0.45, "loop": True}]}]},
        {"name": "Switch", "components": [{"type": "ShowHide"}]},
        # The shop runs while the menu shows, not only while its panel is open: it keeps the coin label on the
        # stored balance (an ad's reward shows at once).
        {"name": "Menu Logic", "components": [{"type": "MenuControllor", "coin": "@Canvas/Coins/Value:Text"},
                                              dict({"type": "Shop"}, **shop_fields)]},
        {"name": "Progress", "components": [{"type": "SavingNumbers"}]},
        {"name": "Ads", "components": [{"type": "AdsManager", "loader": "@Canvas/AdLoader"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            menu_buttons(),
            difficulty(),
            settings(),
            modes(),
            shop_panel,
            coins,  # above the panels: the shop shows the balance on it
            run.ad_loader()]}]}


def main(out):
    content = out / "content"
    for name, tree in tutorial_templates().items():
        write(content / "templates" / f"{name}.json", tree)
    scenes = {"00-Tutorial1.json": tutorial1(), "01-Tutorial2.json": tutorial2(), "02-Loading.json": loading(),
              "03-MainMenus.json": main_menus()}
    for file, tree in scenes.items():
        write(content / "scenes" / file, tree)


if __name__ == "__main__":
    main(run.output_folder(__doc__.splitlines()[0]))
