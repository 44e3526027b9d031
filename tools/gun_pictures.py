"""Side views of the four weapons, drawn from canvas images: the run's weapon icon and the shop's cards use them.

Each picture is a list of parts, (name, left, top, right, bottom, shape, colour), in fractions of the picture's
rectangle from its top-left corner (y down), muzzle or tip to the right. A part becomes a child image anchored to
that fraction of its parent, so one drawing serves any size.
"""

METAL = [0.80, 0.82, 0.88, 1]   # light gunmetal: reads on the dark plates and cards
DARK = [0.42, 0.44, 0.50, 1]    # barrels' shadows, triggers, sights
WOOD = [0.74, 0.50, 0.27, 1]
BLADE = [0.93, 0.95, 1.00, 1]
EDGE = [0.62, 0.66, 0.74, 1]

PICTURES = {
    "pistol": [  # a short gun: drawn in the middle of the picture's width
        ("Slide", 0.22, 0.12, 0.80, 0.40, "rect", METAL),
        ("Muzzle", 0.80, 0.18, 0.84, 0.32, "rect", DARK),
        ("RearSight", 0.24, 0.04, 0.28, 0.12, "rect", DARK),
        ("FrontSight", 0.74, 0.05, 0.77, 0.12, "rect", DARK),
        ("Frame", 0.30, 0.40, 0.66, 0.52, "rect", METAL),
        ("Guard", 0.44, 0.50, 0.60, 0.72, "rect", DARK),
        ("Trigger", 0.48, 0.50, 0.52, 0.64, "rect", METAL),
        ("Grip", 0.27, 0.40, 0.44, 0.72, "rect", DARK),
        ("Heel", 0.23, 0.68, 0.41, 0.96, "rect", DARK),
    ],
    "rifle": [
        ("Stock", 0.00, 0.34, 0.20, 0.70, "rect", WOOD),
        ("Butt", 0.00, 0.34, 0.07, 0.82, "rect", WOOD),
        ("Body", 0.18, 0.32, 0.64, 0.56, "rect", METAL),
        ("Scope", 0.30, 0.12, 0.58, 0.26, "bar", DARK),
        ("Mount", 0.40, 0.26, 0.46, 0.32, "rect", DARK),
        ("Barrel", 0.62, 0.38, 1.00, 0.48, "rect", METAL),
        ("Grip", 0.24, 0.54, 0.31, 0.84, "rect", DARK),
        ("Magazine", 0.42, 0.54, 0.51, 0.92, "rect", DARK),
    ],
    "shotgun": [
        ("Stock", 0.00, 0.40, 0.24, 0.70, "rect", WOOD),
        ("Butt", 0.00, 0.40, 0.07, 0.84, "rect", WOOD),
        ("Receiver", 0.20, 0.34, 0.44, 0.62, "rect", METAL),
        ("Upper", 0.42, 0.30, 1.00, 0.42, "bar", METAL),
        ("Lower", 0.42, 0.44, 1.00, 0.56, "bar", DARK),
        ("Pump", 0.56, 0.54, 0.80, 0.72, "rounded", WOOD),
        ("Trigger", 0.30, 0.62, 0.35, 0.78, "rect", DARK),
    ],
    "knife": [
        ("Handle", 0.02, 0.40, 0.32, 0.62, "rounded", WOOD),
        ("Pommel", 0.00, 0.38, 0.06, 0.64, "rounded", DARK),
        ("Guard", 0.30, 0.22, 0.37, 0.80, "rounded", DARK),
        ("Blade", 0.36, 0.36, 0.98, 0.62, "bar", BLADE),
        ("Spine", 0.36, 0.36, 0.86, 0.44, "rect", EDGE),
    ],
}


def picture_parts(kind):
    """The child images of a picture of `kind` ("pistol", "rifle", "shotgun" or "knife")."""
    return [{"name": name, "components": [
        {"type": "RectTransform", "anchorMin": [left, top], "anchorMax": [right, bottom], "size": [0, 0]},
        {"type": "Image", "sprite": shape, "color": colour}]}
        for name, left, top, right, bottom, shape, colour in PICTURES[kind]]
