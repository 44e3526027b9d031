"""The world's hazards and pickups drawn from sprites, shared by the run, the tutorials and the duel's map: one
look for everything that kills (a row of red spikes on a dark base, in a soft red glow) and a look per pickup that
says what it gives (a gun on a wooden crate, brass rounds on an ammunition box, a white cross on a green kit).

Each function returns child objects of sprites only, placed around their parent's centre; the parent keeps its
collider and behaviour, so a look changes nothing that is played. Not a generator: the make_*.py scripts use it.
"""

DANGER = [0.93, 0.30, 0.30, 1]
GLOW = [1.00, 0.25, 0.25, 0.28]
BASE = [0.28, 0.06, 0.10, 1]
SPIKE_WIDTH = 0.4  # about: a row of width w has round(w / 0.4) spikes


def spikes(width, height, order=1, glow=True):
    """A row of spikes `width` wide, `height` high from its base (the parent's bottom edge) to the tips."""
    count = max(1, round(width / SPIKE_WIDTH))
    each = width / count
    base_height = min(0.12, height * 0.3)
    parts = []
    if glow:
        parts.append({"name": "Glow", "position": [0, 0.05], "components": [
            {"type": "SpriteRenderer", "shape": "capsule", "size": [width + 0.5, height + 0.45], "color": GLOW,
             "sortingOrder": order - 1}]})
    parts.append({"name": "Base", "position": [0, -height / 2 + base_height / 2], "components": [
        {"type": "SpriteRenderer", "shape": "box", "size": [width, base_height], "color": BASE,
         "sortingOrder": order}]})
    for i in range(count):
        x = -width / 2 + each * (i + 0.5)
        parts.append({"name": f"Spike{i + 1}", "position": [round(x, 4), base_height / 2], "components": [
            {"type": "SpriteRenderer", "shape": "triangle", "size": [round(each, 4), height - base_height],
             "color": DANGER, "sortingOrder": order}]})
    return parts


def _sprite(name, shape, position, size, colour, order):
    return {"name": name, "position": position, "components": [
        {"type": "SpriteRenderer", "shape": shape, "size": size, "color": colour, "sortingOrder": order}]}


def weapon_crate(size, order=1):
    """A wooden crate (planks, a darker frame) with a gun's side view on its face."""
    w, h = size
    plank = [0.50, 0.33, 0.16, 1]
    gun = [0.14, 0.14, 0.18, 1]
    return [
        _sprite("PlankTop", "box", [0, h * 0.36], [w, h * 0.08], plank, order),
        _sprite("PlankBottom", "box", [0, -h * 0.36], [w, h * 0.08], plank, order),
        _sprite("Barrel", "box", [w * 0.05, h * 0.06], [w * 0.62, h * 0.14], gun, order),
        _sprite("Grip", "box", [-w * 0.12, -h * 0.1], [w * 0.12, h * 0.26], gun, order),
        _sprite("Sight", "box", [w * 0.3, h * 0.15], [w * 0.05, h * 0.06], gun, order)]


def ammo_box(size, order=1):
    """An ammunition box: three brass rounds standing on its face."""
    w, h = size
    brass = [0.95, 0.76, 0.32, 1]
    tip = [0.70, 0.45, 0.22, 1]
    parts = []
    for i, x in enumerate((-0.27, 0.0, 0.27)):
        parts.append(_sprite(f"Round{i + 1}", "capsule", [w * x, -h * 0.05], [w * 0.16, h * 0.62], brass, order))
        parts.append(_sprite(f"Tip{i + 1}", "circle", [w * x, h * 0.2], [w * 0.12, w * 0.12], tip, order))
    return parts


def health_kit(size, order=1):
    """A first-aid kit: a white cross on the kit's face."""
    w, h = size
    white = [0.98, 0.98, 0.96, 1]
    return [_sprite("CrossBar", "box", [0, 0], [w * 0.62, h * 0.2], white, order),
            _sprite("CrossPost", "box", [0, 0], [w * 0.2, h * 0.62], white, order)]
