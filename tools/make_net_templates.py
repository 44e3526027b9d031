#!/usr/bin/env python3
"""Writes the duel's networked templates and its shot (content/templates/NetworkTemplates/, content/templates/Match/).

Edit here, run `python3 tools/make_net_templates.py`, commit the JSON it writes. The room client clones the two
networked templates on every member; the shot is a local template that every member clones for itself.

  NetworkTemplates/PlayerManager        NetworkView + PlayerManager (the owner's copy creates the body)
  NetworkTemplates/PlayerMultiplayer    the body: PlayerMulti, PlayerHealthMulti, NetworkView, NetworkTransform,
                                        OwnerColour (own body blue, the other's orange);
                                        Items/{Pistol,Rifle,Shotgun} (SingleShotGun, each with its Point), the
                                        holders gun1, rifleHolder1, shotGun1, knifeHolder1, Feet, the looks H and A,
                                        UI (owner's marker), Stats (PlayerStats label), Name (UserNameDisplay label)
  Match/Bullet2                         the shot: NetShot layer, trigger, Bullet2, ShotLifetime

The body refers to the match scene's play layer (Canvas/Play/...), so it clones only into a scene that has it.
The body, each of its guns and its score label carry a network view each: they share the body's identity, and each
gets its own calls (a gun's "Instantiation" reaches the same gun on the other copies).
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_run_scenes as run  # noqa: E402  (the UI helpers and the writer)

BODY = "PlayerMultiplayer"
PLAY = "@/Canvas/Play"
BODY_SIZE = [1.0, 2.0]
SHOT_SIZE = [0.32, 0.14]
ITEMS = [  # the body's items in PlayerMulti.items order, with their look
    ("Pistol", dict(size=[0.5, 0.22], name="Pistol", damage=25)),
    ("Rifle", dict(size=[0.9, 0.2], name="Rifle", damage=25)),
    ("Shotgun", dict(size=[0.8, 0.28], name="Shotgun", damage=25)),
]
HOLDERS = ["gun1", "rifleHolder1", "shotGun1", "knifeHolder1"]  # gun1 active: one second between shots
OWN_COLOUR = [0.22, 0.45, 0.85, 1]  # the body a player plays
OTHER_COLOUR = [0.88, 0.36, 0.24, 1]  # every other member's body
# Heights over the body's centre, world units (40 canvas units each under the arena's camera): each label is 28 canvas
# units high, so 0.75 apart leaves a gap between them. The name sits lowest, just over the head.
NAME_HEIGHT, STATS_HEIGHT, CAPTION_HEIGHT, MARKER_HEIGHT = 1.45, 2.2, 2.95, 3.55


def floating_label(name, text, height, components=(), active=True):
    """A label on the body's own canvas, kept over the body `height` world units above its centre."""
    return {"name": name, "active": active, "components": [
        {"type": "Canvas", "sortingOrder": -1},
        {"type": "OverBodyLabel", "offset": [0, height, 0], "label": f"@{BODY}/{name}/Text:RectTransform"},
        *components],
        "children": [run.label("Text", text, [0.5, 0.5], [0, 0], [220, 28], font=22)]}


def item(name, look):
    return {"name": name, "active": False, "position": [0.35, 0.05], "components": [
        {"type": "SpriteRenderer", "shape": "box", "size": look["size"], "color": [0.2, 0.2, 0.24, 1],
         "sortingOrder": 3},
        {"type": "NetworkView"},
        {"type": "SingleShotGun", "itemInfo": {"itemName": look["name"]},
         "itemGameObject": f"@{BODY}/Items/{name}", "shootingPoint": f"@{BODY}/Items/{name}/Point",
         "bulletTemplate": "template:Match/Bullet2"}],
        # Outside the body's collider (half width 0.5), so a shot never starts inside its own body.
        "children": [{"name": "Point", "position": [0.6, 0]}]}


def head(name, active):
    return {"name": name, "active": active, "position": [0, 0.6], "components": [
        {"type": "SpriteRenderer", "shape": "circle", "size": [0.6, 0.6], "color": [0.96, 0.8, 0.62, 1],
         "sortingOrder": 3}]}


def body():
    controller = {"type": "PlayerMulti", "items": [f"@{BODY}/Items/{n}:SingleShotGun" for n, _ in ITEMS],
                  "runSpeed": 5.0, "rb": f"@{BODY}:Rigidbody2D", "groundCheck": f"@{BODY}/Feet",
                  "whatIsGround": ["Ground"], "h": f"@{BODY}/H", "a": f"@{BODY}/A",
                  **{h: f"@{BODY}/Holders/{h}" for h in HOLDERS},
                  "arrowL": f"{PLAY}/Arrows/ArrowLeft", "arrowR": f"{PLAY}/Arrows/ArrowRight",
                  "joyStcik": f"{PLAY}/Fixed Joystick", "joystick": f"{PLAY}/Fixed Joystick:Joystick",
                  "joy": f"{PLAY}/Jump Joystick:JoyButton", "shootButton": f"{PLAY}/Shoot Joystick :ShootButton",
                  "ui": f"@{BODY}/UI", "playerStatsUi": f"@{BODY}/StatsUI", "Allcanvas": PLAY}
    health = {"type": "PlayerHealthMulti", "player1Text": f"{PLAY}/Kills:Text"}
    return {"name": BODY, "layer": "NetPlayer", "components": [
        # A jump adds 6 units per second: under 1.2 × gravity the body rises about 1.5 units, over a crate or a
        # compressor.
        {"type": "Rigidbody2D", "gravityScale": 1.2, "mass": 1.0, "freezeRotation": True},
        {"type": "BoxCollider2D", "size": BODY_SIZE, "friction": 0.0},
        {"type": "SpriteRenderer", "shape": "capsule", "size": BODY_SIZE, "color": OWN_COLOUR, "sortingOrder": 2},
        {"type": "NetworkView"},
        {"type": "NetworkTransform"},
        {"type": "OwnerColour", "sprite": f"@{BODY}:SpriteRenderer", "view": f"@{BODY}:NetworkView",
         "own": OWN_COLOUR, "other": OTHER_COLOUR},
        controller, health,
        # A hit on the own body flashes it; a body that goes (the other's copy when it dies) bursts where it stood.
        {"type": "HitFlash", "body": f"@{BODY}:SpriteRenderer", "flashColor": [1.0, 1.0, 1.0, 1],
         "burstColor": [1.0, 0.78, 0.25, 1], "burstOnDestroy": True}],
        "children": [
            head("H", True), head("A", False),
            {"name": "Feet", "position": [0, -1.0]},
            {"name": "Holders", "children": [{"name": h, "active": h == "gun1"} for h in HOLDERS]},
            {"name": "Items", "children": [item(n, look) for n, look in ITEMS]},
            # Shown to the owner only: a marker over the own body, and the owner's caption of its score.
            {"name": "UI", "position": [0, MARKER_HEIGHT], "components": [
                {"type": "SpriteRenderer", "shape": "triangle", "size": [0.4, 0.3], "color": [1.0, 0.78, 0.25, 1],
                 "sortingOrder": 5}]},
            floating_label("StatsUI", "DEATHS", CAPTION_HEIGHT),
            floating_label("Stats", "0", STATS_HEIGHT, [{"type": "NetworkView"},
                                                        {"type": "PlayerStats", "score": f"@{BODY}/Stats/Text:Text"}]),
            floating_label("Name", "", NAME_HEIGHT, [{"type": "UserNameDisplay", "view": f"@{BODY}:NetworkView",
                                                     "playerNameText": f"@{BODY}/Name/Text:Text"}])]}


def manager():
    return {"name": "PlayerManager", "components": [{"type": "NetworkView"}, {"type": "PlayerManager"}]}


def shot():
    return {"name": "Bullet2", "layer": "NetShot", "components": [
        {"type": "Rigidbody2D", "gravityScale": 0},
        {"type": "BoxCollider2D", "size": SHOT_SIZE, "isTrigger": True},
        {"type": "SpriteRenderer", "shape": "capsule", "size": SHOT_SIZE, "color": [1.0, 0.9, 0.3, 1],
         "sortingOrder": 4},
        {"type": "Bullet2", "rb": "@Bullet2:Rigidbody2D"},
        # An arena is 32 units wide: at 20 units per second a missed shot has left it well before this.
        {"type": "ShotLifetime", "seconds": 3.0}]}


def main(out):
    templates = {
        "NetworkTemplates/PlayerManager": manager(),
        f"NetworkTemplates/{BODY}": body(),
        "Match/Bullet2": shot(),
    }
    for name, tree in templates.items():
        run.write(out / "content" / "templates" / f"{name}.json", tree)


if __name__ == "__main__":
    main(run.output_folder(__doc__.splitlines()[0]))
