#!/usr/bin/env python3
"""Writes the object templates under content/templates/: goods on shelves, their boxes, the
furniture the shop sells (with its boxes), the fixed props the level places, the people and
the player.

Conventions: a template's root stands on the floor at its footprint centre; furniture faces
+z (customers stand on the +z side, the back goes against a wall). Sizes are metres.
Run: python3 scripts/level/make_templates.py
"""
import math

from customer_setter import apply_simulator_type

from content import (CARDBOARD, CARDBOARD_DARK, CHROME, CORAL, CREAM, FURNITURE, GLASS, INK, MINT,
                     PAPER_WHITE, PORCELAIN, PRODUCTS, ROLL_CORE, SUNNY, TAPE, TEAL, TOILETS, WOOD, WOOD_DARK,
                     block_collider, block_mesh, box, collider, cyl, inst, mesh, node, rbox, sphere, text,
                     write_json)

TEMPLATES = {}


def template(name, doc):
    doc = dict(doc)
    doc["name"] = name
    TEMPLATES[name] = doc
    return doc


# ---- goods ---------------------------------------------------------------------------------

ROLL_SIZE = {"paper_everyday": (0.11, 0.10), "paper_soft_touch": (0.115, 0.105), "paper_bamboo_cloud": (0.125, 0.12)}
BOTTLE = {"soap_meadow": (0.075, 0.13, "cylinder"), "soap_citrus_foam": (0.08, 0.12, "roundedBox"),
          "soap_lavender_cream": (0.085, 0.12, "roundedBox")}
# Slots a product takes on a shelf; everything sold here takes one.
AREA = [1, 1]


def roll_meshes(pid, band):
    d, h = ROLL_SIZE[pid]
    ms = [cyl(d, h, PAPER_WHITE, [0, h / 2, 0], roughness=0.95),
          cyl(d + 0.003, h * 0.3, band, [0, h / 2, 0]),
          # the hollow core: dark inside, a cardboard rim showing on top
          cyl(0.045, h + 0.002, ROLL_CORE, [0, h / 2, 0]),
          cyl(0.036, h + 0.004, "#6b4a2b", [0, h / 2, 0], roughness=1.0)]
    if pid == "paper_soft_touch":  # a quilted second stripe
        ms.append(cyl(d + 0.002, h * 0.08, "#ffffff", [0, h * 0.2, 0]))
    return ms, (d, h, d)


def bottle_meshes(pid, colour):
    d, h, shape = BOTTLE[pid]
    body = (cyl(d, h, colour, [0, h / 2, 0], roughness=0.35) if shape == "cylinder"
            else rbox([d, h, d * 0.7], colour, [0, h / 2, 0], radius=0.02, roughness=0.35))
    label = (cyl(d + 0.003, h * 0.38, "#ffffff", [0, h * 0.45, 0]) if shape == "cylinder"
             else box([d * 0.8, h * 0.38, d * 0.72], "#ffffff", [0, h * 0.45, 0]))
    ms = [body, label,
          # a drop of the soap's colour on the label
          sphere(0.022, colour, [0, h * 0.45, (d / 2 if shape == "cylinder" else d * 0.36) + 0.002]),
          cyl(0.028, 0.03, "#ffffff", [0, h + 0.015, 0]),
          cyl(0.012, 0.025, "#ffffff", [0, h + 0.04, 0]),
          box([0.016, 0.014, 0.045], "#ffffff", [0, h + 0.05, 0.012])]
    return ms, (d, h + 0.06, d if shape == "cylinder" else d * 0.7)


def refill_meshes(colour):
    """A soft pouch of soap standing up, with a screw cap at one top corner."""
    w, h, t = 0.09, 0.15, 0.035
    ms = [rbox([w, h, t], colour, [0, h / 2, 0], radius=0.014, roughness=0.3),
          rbox([w + 0.006, 0.012, t * 0.5], colour, [0, h + 0.002, 0], radius=0.004, roughness=0.3),
          box([w * 0.8, h * 0.42, t + 0.004], "#ffffff", [0, h * 0.42, 0]),
          box([w * 0.5, h * 0.1, t + 0.006], colour, [0, h * 0.42, 0]),
          cyl(0.026, 0.026, "#ffffff", [w * 0.25, h + 0.014, 0])]
    return ms, (w, h + 0.03, t)


def product_object(record, toilet=False):
    return {"type": "ProductObjectToilet" if toilet else "ProductObject", "data": record, "matrixAreaOnShelf": AREA}


def product_template(p):
    if p["kind"] == "roll":
        ms, dims = roll_meshes(p["ID"], p["band"])
    elif p["kind"] == "refill":
        ms, dims = refill_meshes(p["band"])
    else:
        ms, dims = bottle_meshes(p["ID"], p["band"])
    template(p["template"], node(p["template"], comps=[product_object(p["path"])] + ms))
    return dims


def pack_parts(display, outline="."):
    """What makes a box a pack the player can use and carry: it is used where it is aimed at,
    carried at the hold point, and falls and tumbles as a body of its own when let go."""
    return [{"type": "InteractableObject", "displayName": display, "interactDelayDuration": -1, "outlinable": outline},
            {"type": "HoldableObject"},
            {"type": "Outlinable", "enabled": False, "outlineColor": "#ffd84a"}]


def pack_template(name, item_template, item_dims, grid, label, product_type, display):
    """A cardboard box holding its goods as children (one child per unit), closed by its lid until
    it is opened; then its flaps stand open and the goods show."""
    gx, gy, gz = grid
    ix, iy, iz = item_dims
    pad, wall = 0.025, 0.012
    sx, sy, sz = gx * ix + 2 * pad, gy * iy + 2 * pad, gz * iz + 2 * pad
    items = []
    k = 0
    for y in range(gy):
        for z in range(gz):
            for x in range(gx):
                k += 1
                items.append(inst(item_template, "Item %d" % k,
                                  pos=[-sx / 2 + pad + ix * (x + 0.5), pad + iy * y, -sz / 2 + pad + iz * (z + 0.5)]))
    comps = [
        {"type": "ProductsPack", "StoreProductCount": k, "ConteinedProductType": product_type,
         "closedLook": "Lid", "openLook": "Flaps"},
    ] + pack_parts(display) + [
        {"type": "Rigidbody", "mass": 3, "angularDrag": 0.5},
        box([sx, wall, sz], CARDBOARD_DARK, [0, wall / 2, 0], roughness=0.95),
        box([sx, sy, wall], CARDBOARD, [0, sy / 2, sz / 2 - wall / 2], roughness=0.95),
        box([sx, sy, wall], CARDBOARD, [0, sy / 2, -sz / 2 + wall / 2], roughness=0.95),
        box([wall, sy, sz], CARDBOARD, [sx / 2 - wall / 2, sy / 2, 0], roughness=0.95),
        box([wall, sy, sz], CARDBOARD, [-sx / 2 + wall / 2, sy / 2, 0], roughness=0.95),
        box([sx * 0.7, sy * 0.45, 0.004], label, [0, sy * 0.5, sz / 2 + 0.001]),
        box([sx * 0.7, sy * 0.45, 0.004], label, [0, sy * 0.5, -sz / 2 - 0.001]),
        box([0.004, sy * 0.45, sz * 0.6], label, [sx / 2 + 0.001, sy * 0.5, 0]),
        box([sx * 0.25, sy * 0.12, 0.005], "#ffffff", [-sx * 0.2, sy * 0.62, sz / 2 + 0.002]),
        collider([sx, sy, sz], [0, sy / 2, 0]),
    ]
    lid = node("Lid", comps=[
        box([sx + 0.004, wall, sz + 0.004], CARDBOARD, [0, sy - wall / 2 + 0.002, 0], roughness=0.95),
        box([sx + 0.008, 0.05, sz * 0.3], TAPE, [0, sy - 0.022, 0])])
    # Opened: the four flaps stand up from the rim, leaning out a little.
    fh = min(sx, sz) * 0.45
    flaps = node("Flaps", active=False, children=[
        node("FlapFront", pos=[0, sy, sz / 2], rot=[-20, 0, 0], comps=[box([sx, fh, 0.006], CARDBOARD, [0, fh / 2, 0])]),
        node("FlapBack", pos=[0, sy, -sz / 2], rot=[20, 0, 0], comps=[box([sx, fh, 0.006], CARDBOARD, [0, fh / 2, 0])]),
        node("FlapRight", pos=[sx / 2, sy, 0], rot=[0, 0, -20], comps=[box([0.006, fh, sz], CARDBOARD_DARK,
                                                                          [0, fh / 2, 0])]),
        node("FlapLeft", pos=[-sx / 2, sy, 0], rot=[0, 0, 20], comps=[box([0.006, fh, sz], CARDBOARD_DARK,
                                                                         [0, fh / 2, 0])]),
    ])
    template(name, node(name, layer="Holdable", comps=comps, children=[lid, flaps] + items))
    return (sx, sy, sz)


PACK_GRID = {"paper_everyday": (3, 2, 2), "paper_soft_touch": (3, 2, 2), "paper_bamboo_cloud": (2, 2, 2),
             "soap_meadow": (2, 1, 2), "soap_citrus_foam": (2, 1, 2), "soap_lavender_cream": (3, 1, 2),
             "refill_meadow": (2, 1, 2), "refill_citrus_foam": (2, 1, 2), "refill_lavender_cream": (2, 1, 2)}


def goods():
    for p in PRODUCTS:
        dims = product_template(p)
        grid = PACK_GRID[p["ID"]]
        assert grid[0] * grid[1] * grid[2] == p["pack"], p["ID"]
        pack_template(p["pack_template"], p["template"], dims, grid, p["band"], p["Type"], "Box of " + p["name"])


# ---- toilets -------------------------------------------------------------------------------

def toilet_meshes(seat, tank, alpha=None):
    def c(col):
        return col if alpha is None else col[:7] + alpha
    extra = {} if alpha is None else {"castShadows": False}
    return [
        rbox([0.24, 0.3, 0.34], c(PORCELAIN), [0, 0.15, 0.04], radius=0.06, roughness=0.3, **extra),
        rbox([0.38, 0.13, 0.5], c(PORCELAIN), [0, 0.36, 0.06], radius=0.06, roughness=0.3, **extra),
        rbox([0.38, 0.03, 0.46], c(seat), [0, 0.44, 0.08], radius=0.015, roughness=0.4, **extra),
        rbox([0.4, 0.34, 0.17], c(tank), [0, 0.6, -0.2], radius=0.035, roughness=0.3, **extra),
        cyl(0.06, 0.012, c(CHROME), [0, 0.775, -0.2], roughness=0.2, **extra),
    ]


def toilets():
    for t in TOILETS:
        # A toilet is its own pack: carried bare, fitted into a cabin's toilet place (a kinematic
        # body that stays where it is fitted; dropped, it falls).
        template(t["template"], node(t["template"], layer="Holdable", comps=[
            product_object(t["path"], toilet=True),
            {"type": "SelfProductPack", "IsToilet": True, "StoreProductCount": 1, "ConteinedProductType": 1,
             "NonRequiredOpenCloseButton": True}] + pack_parts(t["name"]) + [
            {"type": "Rigidbody", "mass": 20, "isKinematic": True, "angularDrag": 0.5}]
            # A little larger than a cabin's toilet place round it, so standing there it is what
            # the aim finds (to take it out again).
            + toilet_meshes(t["seat"], t["tank"]) + [collider([0.48, 0.84, 0.68], [0, 0.42, 0.03])]))
        # Toilets ship standing in an open-top crate so the player sees what is inside; opened,
        # the crate gives way and the toilet is in the player's hands.
        name = t["pack_template"]
        crate = node("Crate", comps=[
            box([0.56, 0.05, 0.68], CARDBOARD_DARK, [0, 0.025, 0]),
            box([0.56, 0.45, 0.02], CARDBOARD, [0, 0.25, 0.33]),
            box([0.56, 0.45, 0.02], CARDBOARD, [0, 0.25, -0.33]),
            box([0.02, 0.45, 0.64], CARDBOARD, [0.27, 0.25, 0]),
            box([0.02, 0.45, 0.64], CARDBOARD, [-0.27, 0.25, 0]),
            box([0.3, 0.12, 0.004], t["seat"] if t["seat"] != "#ffffff" else "#7cc6f2", [0, 0.3, 0.342])])
        inside = inst(t["template"], "Item 1", pos=[0, 0.05, 0.02], sets=[
            # In the crate the toilet is not a thing of its own: the crate is aimed at and carried.
            {"type": "InteractableObject", "enabled": False}, {"type": "BoxCollider", "enabled": False}])
        template(name, node(name, layer="Holdable", comps=[
            {"type": "BigProductPlacerPack", "Product": "Item 1", "ProductOriginalSize": [1, 1, 1],
             "StoreProductCount": 1, "ConteinedProductType": 1, "closedLook": "Crate"}] + pack_parts("Crate of " + t["name"]) + [
            {"type": "Rigidbody", "mass": 8, "angularDrag": 0.5},
            collider([0.56, 0.8, 0.68], [0, 0.4, 0])], children=[crate, inside]))


# ---- furniture -----------------------------------------------------------------------------

def obstacle(size, center):
    """The piece's cut in the navigation mesh: people walk round it wherever it stands."""
    return {"type": "NavMeshObstacle", "shape": "Box", "size": size, "center": center, "carving": True,
            "carveOnlyStationary": True}


def furniture_root(f, comps, children, colliders, solid=None):
    """solid: (size, center) of the piece's footprint box, cut out of the navigation mesh."""
    root_comps = [{"type": "Furniture", "data": f["path"], "defaultScale": [1, 1, 1], "rotationAxis": [0, 1, 0]}]
    if solid:
        root_comps.append(obstacle(*solid))
    root_comps += comps + colliders
    template(f["template"], node(f["template"], layer="Furniture", comps=root_comps, children=children))


def price_tag(name, pos, width, label, rot=None, colour=SUNNY, active=None):
    """A little board with the price on it; the price text lives on its own child."""
    return node(name, pos=pos, rot=rot, active=active, comps=[rbox([width, 0.14, 0.02], colour, radius=0.01)], children=[
        node("PriceText", pos=[0, 0, 0.012], rot=[0, 180, 0], comps=[text(label, 0.09, INK)]),
        node("CameraPoint", pos=[0, 0.1, 0.9], rot=[5, 180, 0]),
    ])


def shelf_price_tag(shelf_path, width):
    """The price strip on a shelf's front edge: its price on a world-space canvas (1 unit = 1 mm,
    read from the shop floor), a collider to aim at, and where the close-up camera goes. It
    starts active: it hides itself beside an empty shelf."""
    tag = shelf_path + "/PriceTag"
    canvas = node("Canvas", pos=[0, 0, 0.012], rot=[0, 180, 0], scale=0.001, comps=[
        {"type": "Canvas", "renderMode": "WorldSpace"},
        {"type": "RectTransform", "sizeDelta": [width * 1000, 60]}], children=[
        node("PriceText", comps=[
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Text", "text": "", "fontSize": 44, "bold": True, "color": INK, "alignment": "MiddleCenter",
             "wrap": False, "raycastTarget": False}])])
    return node("PriceTag", pos=[0, -0.035, SHELF_D / 2 - 0.005], layer="Interactable", comps=[
        {"type": "MarketShelfPriceTag", "shelf": shelf_path, "priceText": tag + "/Canvas/PriceText",
         "cameraPoint": tag + "/CameraPoint", "interactDelayDuration": -1, "isRequireHoldObjectToInteract": False,
         "displayName": "Price"},
        rbox([width, 0.06, 0.016], "#fff3b0", radius=0.008),
        collider([width, 0.07, 0.03])], children=[
        canvas,
        node("CameraPoint", pos=[0, 0.12, 0.75], rot=[8, 180, 0]),
    ])


def attention_marker(y, outline):
    """Floats above a supply shelf that has run empty; the shelf's ring comes on with it."""
    return node("ShelfEmptyAttention", pos=[0, y, 0], comps=[
        {"type": "ShelfEmptyAttention", "sprites": ["ShelfEmptyAttention/Icon"], "outlinable": outline}], children=[
        node("Icon", comps=[sphere(0.32, "#ff9f1c", emissive="#ff9f1c40", castShadows=False)], children=[
            node("Mark", pos=[0, 0, 0.17], rot=[0, 180, 0], comps=[text("!", 0.24, "#ffffff")])])])


def empty_ring():
    return node("EmptyOutline", comps=[{"type": "Outlinable", "enabled": False, "outlineColor": "#ff9f1c"}])


# Shelf units: boards of COLS x ROWS slots, row 0 at the front edge, the next rows behind it.
SHELF_W, SHELF_D, SHELF_H = 1.6, 0.5, 1.8
SHELF_GRID = (8, 2)
SHELF_STEP = (0.17, 0.18)


def shelf_board(name, y, soap, path_prefix):
    W, D = SHELF_W, SHELF_D
    cols, rows = SHELF_GRID
    sx, sz = SHELF_STEP
    front = D / 2 - 0.035 - sz / 2   # middle of the front row
    gap = 0.36 if soap else 0.48      # free height above the board
    ms = [box([W - 0.08, 0.03, D - 0.04], "#f4f1ea", [0, -0.015, 0.0])]
    if soap:
        ms.append(box([W - 0.08, 0.04, 0.012], CHROME, [0, 0.02, D / 2 - 0.03], roughness=0.3))
    path = path_prefix + name
    shelf = {"type": "ProductsShelf", "firstProductPoint": path + "/FirstProductPoint",
             "RequiredProductType": 2 if soap else 0, "isForOnlyOneTypeProduct": True,
             "spaceMatrixSize": [cols, rows], "offsetBetweenMatrixSpaces": [sx, -sz],
             "outlinable": path + "/Outline", "displayName": "Soap shelf" if soap else "Roll shelf"}
    # Aimed at while carrying a pack: the space above the board, a little proud of the unit.
    aim = collider([W - 0.08, gap - 0.04, D + 0.01], [0, (gap - 0.04) / 2, 0.005])
    return node(name, pos=[0, y, 0], layer="Interactable", comps=[shelf] + ms + [aim], children=[
        node("FirstProductPoint", pos=[-(cols - 1) * sx / 2, 0, front]),
        node("Outline", comps=[{"type": "Outlinable", "enabled": False, "outlineColor": "#ffd84a",
                                "targets": [path]}]),
        shelf_price_tag(path, 0.2),
    ])


def shelf_unit(f):
    soap = f["style"] == "soap"
    W, D, H = SHELF_W, SHELF_D, SHELF_H
    frame_col, accent = ("#ffffff", "#7cc6f2") if not soap else ("#ffffff", "#8fd67a")
    heights = [0.14, 0.62, 1.1] if not soap else [0.14, 0.5, 0.86, 1.22]
    frame = [
        box([0.04, H, D], frame_col, [-W / 2 + 0.02, H / 2, 0]),
        box([0.04, H, D], frame_col, [W / 2 - 0.02, H / 2, 0]),
        box([W - 0.08, H - 0.1, 0.02], "#eef6f3", [0, H / 2 + 0.05, -D / 2 + 0.01]),
        box([W, 0.04, D], frame_col, [0, H - 0.02, 0]),
        box([W - 0.08, 0.12, D - 0.04], accent, [0, 0.06, 0.0]),
        rbox([W, 0.26, 0.04], accent, [0, H + 0.13, D / 2 - 0.04], radius=0.02),
    ]
    names = ["Shelf %d" % (i + 1) for i in range(len(heights))]
    boards = [shelf_board(n, y, soap, "") for n, y in zip(names, heights)]
    sign = node("Sign", pos=[0, H + 0.13, D / 2 - 0.015], rot=[0, 180, 0],
                comps=[text("SOAP" if soap else "ROLLS", 0.16, "#ffffff")])
    # Shoppers queue straight out from the middle of the unit: the line's points run along its
    # local -z, turned to face the shelves.
    spot = node("ShelfSpot", comps=[{"type": "MarketShelfSpot", "shelves": names, "shelfLine": "ShelfSpot/ShelfLine"}],
                children=[node("ShelfLine", pos=[0, 0, D / 2 + 0.7], rot=[0, 180, 0], comps=[
                    {"type": "MarketShelfLine", "maxCharacterCountInLine": 3, "offsetBetweenCharacters": 1.2}])])
    children = [node("Frame", comps=frame), sign] + boards + [spot]
    furniture_root(f, [], children, [collider([W, H, D], [0, H / 2, 0])],
                   solid=([W, H + 0.26, D], [0, (H + 0.26) / 2, 0]))


def cabin(f):
    deluxe = f["style"] == "deluxe"
    W, D, H = 1.4, 1.6, 2.2
    panel, trim, floor_col = ("#a8e0cf", "#ffffff", "#e6f4ef") if not deluxe else (WOOD, WOOD_DARK, "#f3e6d3")
    door_w = 0.8
    t = 0.06
    walls = [
        block_mesh(panel, -W / 2, W / 2, 0.1, H, -D / 2, -D / 2 + t),
        block_mesh(panel, -W / 2, -W / 2 + t, 0.1, H, -D / 2, D / 2),
        block_mesh(panel, W / 2 - t, W / 2, 0.1, H, -D / 2, D / 2),
        block_mesh(panel, -W / 2, -door_w / 2, 0.1, H, D / 2 - t, D / 2),
        block_mesh(panel, door_w / 2, W / 2, 0.1, H, D / 2 - t, D / 2),
        block_mesh(panel, -door_w / 2, door_w / 2, 2.0, H, D / 2 - t, D / 2),
        # feet and top rail
        block_mesh(CHROME, -W / 2, -W / 2 + t, 0, 0.1, D / 2 - t, D / 2, roughness=0.3),
        block_mesh(CHROME, W / 2 - t, W / 2, 0, 0.1, D / 2 - t, D / 2, roughness=0.3),
        block_mesh(CHROME, -W / 2, -W / 2 + t, 0, 0.1, -D / 2, -D / 2 + t, roughness=0.3),
        block_mesh(CHROME, W / 2 - t, W / 2, 0, 0.1, -D / 2, -D / 2 + t, roughness=0.3),
        block_mesh(trim, -W / 2 - 0.01, W / 2 + 0.01, H, H + 0.05, -D / 2 - 0.01, D / 2 + 0.01),
        block_mesh(floor_col, -W / 2 + t, W / 2 - t, 0, 0.02, -D / 2 + t, D / 2 - t, castShadows=False),
        # a little wall tile band behind the toilet
        block_mesh("#ffffff", -W / 2 + t, W / 2 - t, 0.9, 1.2, -D / 2 + t, -D / 2 + t + 0.005),
    ]
    if deluxe:
        walls += [
            block_mesh("#f7d9a8", -W / 2 + t, W / 2 - t, 1.2, 1.23, -D / 2 + t, -D / 2 + t + 0.01),
            cyl(0.03, 0.12, "#d4af37", [-0.45, 1.6, -D / 2 + t + 0.06], rotation=[90, 0, 0], roughness=0.2),
            cyl(0.16, 0.14, "#d9774b", [0.48, 1.3, -D / 2 + 0.2]),
            sphere(0.22, "#5cb85c", [0.48, 1.45, -D / 2 + 0.2]),
            block_mesh(WOOD_DARK, 0.35, W / 2 - t, 1.22, 1.25, -D / 2 + t, -D / 2 + 0.32),
        ]
    door_col = panel if not deluxe else "#b07a45"
    door = node("Door", pos=[-door_w / 2, 0, D / 2 - t / 2], rot=[0, -70, 0],
                comps=[{"type": "Door", "isOpen": True},
                       block_mesh(door_col, 0.01, door_w - 0.01, 0.12, 1.98, -0.02, 0.02),
                       block_mesh(trim, 0.05, door_w - 0.05, 1.5, 1.52, 0.018, 0.025),
                       cyl(0.03, 0.12, CHROME, [door_w - 0.1, 1.0, 0.05], rotation=[90, 0, 0], roughness=0.2),
                       box([0.07, 0.03, 0.01], "#5cd65c", [door_w - 0.1, 1.15, 0.025], emissive="#5cd65c60")],
                children=[node("Sign", pos=[door_w / 2, 1.72, 0.026], rot=[0, 180, 0],
                               comps=[rbox([0.24, 0.24, 0.01], "#ffffff", radius=0.05)], children=[
                                   node("Label", pos=[0, 0, -0.008], rot=[0, 0, 0],
                                        comps=[text("WC", 0.12, TEAL if not deluxe else WOOD_DARK)])])])
    ghost = node("GhostToilet", active=False, comps=toilet_meshes("#ffffff", "#ffffff", alpha="55"))
    # The toilet's place: one slot; aimed at (carrying a toilet) through the doorway.
    toilet_shelf = node("ToiletShelf", pos=[0, 0.02, -D / 2 + 0.33], layer="Interactable", comps=[
        {"type": "ProductsShelf", "IsToiletShelf": True, "RequiredProductType": 1, "GhostToilet": "ToiletShelf/GhostToilet",
         "firstProductPoint": "ToiletShelf/FirstProductPoint", "spaceMatrixSize": [1, 1],
         "offsetBetweenMatrixSpaces": [0.5, 0.5], "displayName": "Toilet place"},
        collider([0.44, 0.8, 0.56], [0, 0.4, 0.06])], children=[ghost, node("FirstProductPoint")])
    # The paper holder: three rolls in a row along the side wall, the first at the back.
    paper_shelf = node("ToiletPaperShelf", pos=[W / 2 - t - 0.07, 0.72, -0.25], layer="Interactable", comps=[
        {"type": "ProductsShelf", "RequiredProductType": 0, "firstProductPoint": "ToiletPaperShelf/FirstProductPoint",
         "spaceMatrixSize": [1, 3], "offsetBetweenMatrixSpaces": [0.12, 0.12], "displayName": "Paper holder"},
        box([0.12, 0.015, 0.36], CHROME, [0, -0.008, 0], roughness=0.25),
        box([0.01, 0.08, 0.36], CHROME, [0.055, 0.03, 0], roughness=0.25),
        collider([0.14, 0.14, 0.38], [0, 0.06, 0]),
    ], children=[node("FirstProductPoint", pos=[0, 0, -0.12]), empty_ring()])
    spot = node("ToiletInteractionVisitSpot", pos=[0, 0, 0], comps=[{"type": "InteractionVisitSpot"}], children=[
        node("CustomerAnimatorSetPoint", pos=[0, 0, -D / 2 + 0.55], rot=[0, 0, 0]),
        node("InteractionOutSpot", pos=[0, 0, D / 2 + 0.5]),
        node("ToiletVisitSpotLine", pos=[0, 0, D / 2 + 0.6], children=[
            node("MaintPoint", pos=[0, 0, 0]),
            node("VisitPoint 1", pos=[0, 0, 0.9]),
            node("VisitPoint 2", pos=[0.9, 0, 1.3]),
            node("VisitPoint 3", pos=[-0.9, 0, 1.3]),
        ]),
        node("VisitSpotLine", pos=[0, 0, D / 2 + 1.4]),
        node("SoundContainer"),
    ])
    tag = price_tag("PriceTag", [0, 2.1, D / 2 + 0.012], 0.42, "$2.00")
    # On the front panel beside the door's latch side: the door swings open over the other one.
    plate = node("WCPlate", pos=[W / 2 - 0.15, 1.55, D / 2 + 0.005], comps=[
        rbox([0.22, 0.22, 0.01], "#ffffff", radius=0.04)], children=[
        node("Label", pos=[0, 0, 0.008], rot=[0, 180, 0], comps=[text("WC", 0.11, TEAL if not deluxe else WOOD_DARK)])])
    children = [node("Walls", comps=walls), plate, door, toilet_shelf, paper_shelf, spot, tag,
                attention_marker(H + 0.5, "ToiletPaperShelf/EmptyOutline")]
    cols = [block_collider(-W / 2, W / 2, 0, H, -D / 2, -D / 2 + t),
            block_collider(-W / 2, -W / 2 + t, 0, H, -D / 2, D / 2),
            block_collider(W / 2 - t, W / 2, 0, H, -D / 2, D / 2),
            block_collider(-W / 2, -door_w / 2, 0, H, D / 2 - t, D / 2),
            block_collider(door_w / 2, W / 2, 0, H, D / 2 - t, D / 2)]
    # The whole cabin is cut out of the mesh: people never walk in; a visitor is put on the seat.
    furniture_root(f, [], children, cols, solid=([W, H + 0.05, D], [0, (H + 0.05) / 2, 0]))


def sink(f):
    marble = f["style"] == "marble"
    soap_col = "#8fd67a"
    if not marble:
        body = [
            rbox([0.66, 0.72, 0.44], "#ffffff", [0, 0.4, -0.02], radius=0.02),
            box([0.3, 0.6, 0.01], MINT, [-0.16, 0.4, 0.205]),
            box([0.3, 0.6, 0.01], MINT, [0.16, 0.4, 0.205]),
            cyl(0.02, 0.1, CHROME, [-0.04, 0.55, 0.22], roughness=0.2),
            cyl(0.02, 0.1, CHROME, [0.04, 0.55, 0.22], roughness=0.2),
            box([0.6, 0.04, 0.4], "#c9d1d6", [0, 0.02, -0.03]),
            rbox([0.72, 0.06, 0.5], "#f4f1ea", [0, 0.79, 0], radius=0.015, roughness=0.4),
            cyl(0.44, 0.03, PORCELAIN, [0, 0.825, 0.02], roughness=0.25),
            cyl(0.36, 0.032, "#dde6ea", [0, 0.827, 0.02], roughness=0.2),
            cyl(0.035, 0.18, CHROME, [0, 0.91, -0.19], roughness=0.15),
            box([0.03, 0.03, 0.13], CHROME, [0, 0.99, -0.14], roughness=0.15),
            cyl(0.05, 0.03, "#ff8a6b", [-0.08, 0.84, -0.19]),
            cyl(0.05, 0.03, "#7cc6f2", [0.08, 0.84, -0.19]),
        ]
        mirror = node("Mirror", pos=[0, 1.5, -0.235], comps=[
            rbox([0.62, 0.78, 0.03], MINT, radius=0.04),
            box([0.54, 0.7, 0.035], "#dff1f8", roughness=0.05, emissive="#ffffff18"),
            box([0.08, 0.6, 0.036], "#f6fbfd", [-0.15, 0.02, 0], roughness=0.05),
        ])
    else:
        body = [
            cyl(0.18, 0.78, "#f1ede6", [0, 0.39, -0.05], roughness=0.2),
            cyl(0.3, 0.04, "#f1ede6", [0, 0.02, -0.05], roughness=0.2),
            rbox([0.7, 0.1, 0.5], "#efe9df", [0, 0.8, 0], radius=0.04, roughness=0.15),
            box([0.7, 0.012, 0.02], "#b9b2a6", [0, 0.82, 0.1], rotation=[0, 25, 0]),
            cyl(0.42, 0.032, "#ffffff", [0, 0.858, 0.02], roughness=0.15),
            cyl(0.34, 0.034, "#e3e0da", [0, 0.86, 0.02], roughness=0.15),
            cyl(0.035, 0.2, "#d4af37", [0, 0.95, -0.19], roughness=0.15),
            box([0.03, 0.03, 0.14], "#d4af37", [0, 1.04, -0.14], roughness=0.15),
        ]
        mirror = node("Mirror", pos=[0, 1.55, -0.235], comps=[
            mesh("cylinder", [0.7, 0.03, 0.7], "#d4af37", rotation=[90, 0, 0], roughness=0.2),
            mesh("cylinder", [0.62, 0.035, 0.62], "#e4f3f9", rotation=[90, 0, 0], roughness=0.05,
                 emissive="#ffffff18"),
        ])
    # The dispenser holds four refills; its liquid shows how full it is, in the last refill's colour.
    soap = node("SoapShelf", pos=[0.27, 0.83 if not marble else 0.85, -0.16], layer="Interactable", comps=[
        {"type": "ProductShelfSoap", "RequiredProductType": 2, "spaceMatrixSize": [1, 4],
         "soapAnimator": "SoapShelf", "SoapMatRenderer": "SoapShelf/Liquid", "displayName": "Soap dispenser"},
        {"type": "Animator", "parameters": [{"name": "MotionTime", "type": "float", "value": 0}]},
        {"type": "FillLevelRig", "liquid": "SoapShelf/Liquid"},
        rbox([0.08, 0.15, 0.08], "#ffffffd0", [0, 0.075, 0], radius=0.015, roughness=0.2, transparent=True),
        cyl(0.024, 0.04, CHROME, [0, 0.17, 0], roughness=0.2),
        box([0.015, 0.012, 0.05], CHROME, [0, 0.185, 0.02], roughness=0.2),
        collider([0.1, 0.22, 0.1], [0, 0.1, 0]),
    ], children=[node("Liquid", pos=[0, 0.01, 0], comps=[box([0.066, 0.12, 0.066], soap_col, [0, 0.06, 0])]),
                 empty_ring()])
    spot = node("SinkInteractionVisitSpot", pos=[0, 0, 0], comps=[{"type": "InteractionVisitSpot"}], children=[
        node("CustomerAnimatorSetPoint", pos=[0, 0, 0.55], rot=[0, 180, 0]),
        node("VisitSpotLine", pos=[0, 0, 1.1]),
        node("SoundContainer"),
    ])
    tag = price_tag("PriceTag", [0, 0.62 if not marble else 1.05, 0.24 if not marble else -0.23], 0.3, "$1.00")
    children = [node("Body", comps=body), mirror, soap, spot, tag,
                node("SinkDetectionArea", pos=[0, 1.0, -0.3]), attention_marker(2.2, "SoapShelf/EmptyOutline")]
    furniture_root(f, [], children, [collider([0.72, 0.95, 0.5], [0, 0.475, 0])],
                   solid=([0.72, 0.95, 0.5], [0, 0.475, 0]))


def trash_can(f):
    body = [
        cyl(0.42, 0.62, TEAL, [0, 0.33, 0], roughness=0.45),
        cyl(0.44, 0.04, "#2d7f78", [0, 0.64, 0]),
        cyl(0.36, 0.03, "#2d7f78", [0, 0.015, 0]),
        box([0.16, 0.03, 0.1], "#2d7f78", [0, 0.03, 0.24]),
        box([0.16, 0.14, 0.005], "#ffffff", [0, 0.38, 0.212]),
    ]
    lid = node("Lid", pos=[0, 0.66, -0.21], comps=[
        cyl(0.44, 0.05, "#56c2b8", [0, 0.025, 0.21], roughness=0.4),
        cyl(0.1, 0.03, "#2d7f78", [0, 0.06, 0.21]),
    ])
    trig = node("TrashTrigger", layer="Trigger", comps=[collider([0.7, 1.2, 0.7], [0, 0.6, 0], trigger=True)])
    children = [node("Body", comps=body), lid, node("TrashTweenPoint", pos=[0, 0.95, 0]), trig,
                node("Outline")]
    furniture_root(f, [], children, [collider([0.45, 0.7, 0.45], [0, 0.35, 0])],
                   solid=([0.45, 0.7, 0.45], [0, 0.35, 0]))


def decor(f):
    k = f["kind"]
    if k == "fern":
        ms = [cyl(0.4, 0.36, "#d9774b", [0, 0.18, 0]), cyl(0.45, 0.06, "#c4643b", [0, 0.36, 0]),
              cyl(0.36, 0.02, "#5a3d2b", [0, 0.37, 0])]
        for i in range(7):
            a = i * 360 / 7
            tilt = 35 if i % 2 else 55
            dx = math.sin(math.radians(a)) * 0.12
            dz = math.cos(math.radians(a)) * 0.12
            ms.append(mesh("cone", [0.16, 0.7, 0.16], "#4caf50" if i % 2 else "#66bb6a",
                           [dx, 0.62, dz], rotation=[tilt, a, 0]))
        ms.append(sphere(0.3, "#43a047", [0, 0.45, 0]))
        size = (0.5, 1.1, 0.5)
    elif k == "rug":
        ms = [box([1.6, 0.012, 1.0], "#ffffff", [0, 0.006, 0], castShadows=False)]
        for i in range(4):
            for j in range(3):
                ms.append(box([0.36, 0.014, 0.28], CORAL if (i + j) % 2 else "#ffd7c9",
                              [-0.6 + i * 0.4, 0.007, -0.32 + j * 0.32], castShadows=False))
        size = (1.6, 0.02, 1.0)
    elif k == "speaker":
        ms = [cyl(0.4, 0.5, WOOD, [0, 0.25, 0]), cyl(0.44, 0.04, WOOD_DARK, [0, 0.52, 0]),
              rbox([0.56, 0.32, 0.2], CORAL, [0, 0.7, 0], radius=0.04),
              mesh("cylinder", [0.17, 0.02, 0.17], INK, [-0.15, 0.69, 0.1], rotation=[90, 0, 0]),
              mesh("cylinder", [0.17, 0.02, 0.17], INK, [0.15, 0.69, 0.1], rotation=[90, 0, 0]),
              mesh("cylinder", [0.06, 0.024, 0.06], CHROME, [-0.15, 0.69, 0.1], rotation=[90, 0, 0]),
              mesh("cylinder", [0.06, 0.024, 0.06], CHROME, [0.15, 0.69, 0.1], rotation=[90, 0, 0]),
              box([0.12, 0.05, 0.01], "#9be7ff", [0, 0.8, 0.1], emissive="#9be7ff80"),
              mesh("torus", [0.3, 0.3, 0.3], CHROME, [0, 0.9, 0], rotation=[90, 0, 0], radius=0.015)]
        size = (0.56, 1.0, 0.44)
    elif k == "candles":
        ms = [cyl(0.36, 0.04, WOOD_DARK, [0, 0.02, 0]), cyl(0.05, 0.8, WOOD_DARK, [0, 0.42, 0]),
              cyl(0.42, 0.04, WOOD, [0, 0.84, 0])]
        for i, (x, z, h, col) in enumerate([(-0.11, 0.04, 0.2, "#fff4d6"), (0.11, 0.04, 0.15, "#ffe0b2"),
                                            (0, -0.1, 0.25, "#fce4ec")]):
            ms.append(cyl(0.08, h, col, [x, 0.86 + h / 2, z]))
            ms.append(sphere(0.035, "#ffb300", [x, 0.88 + h + 0.01, z], emissive="#ffc107ff", castShadows=False))
        size = (0.45, 1.2, 0.45)
    else:  # neon
        ms = [box([0.05, 1.4, 0.05], INK, [-0.5, 0.7, 0]), box([0.05, 1.4, 0.05], INK, [0.5, 0.7, 0]),
              box([0.6, 0.04, 0.3], INK, [-0.5, 0.02, 0]), box([0.6, 0.04, 0.3], INK, [0.5, 0.02, 0]),
              rbox([1.1, 0.7, 0.05], "#1f2a44", [0, 1.45, 0], radius=0.04)]
        for x, y, d, col in [(-0.25, 1.5, 0.32, "#ff5fa2"), (0.12, 1.6, 0.22, "#4dd0e1"),
                             (0.3, 1.35, 0.16, "#ffe066"), (-0.02, 1.3, 0.12, "#b388ff")]:
            ms.append(mesh("torus", [d, d, d], col, [x, y, 0.04], rotation=[90, 0, 0], radius=0.015,
                           emissive=col + "ff", unlit=True, castShadows=False))
        size = (1.1, 1.8, 0.3)
    sx, sy, sz = size
    # A rug is walked over: its collider only serves aiming and placement.
    col = collider([sx, max(sy, 0.05), sz], [0, max(sy, 0.05) / 2, 0], trigger=(k == "rug"))
    # A rug is walked over; everything else stands in the way.
    solid = None if k == "rug" else ([sx, sy, sz], [0, sy / 2, 0])
    furniture_root(f, [], [node("Model", comps=ms)], [col], solid=solid)
    return size


FURNITURE_BOX = {"cabin": (1.0, 1.1, 0.8), "sink": (0.8, 0.8, 0.6), "shelf": (1.0, 0.9, 0.6),
                 "trash": (0.6, 0.7, 0.6)}


def furniture_pack(f):
    sx, sy, sz = FURNITURE_BOX.get(f["kind"], (0.6, 0.6, 0.6))
    stripe = {"cabin": TEAL, "sink": "#7cc6f2", "shelf": SUNNY, "trash": "#56c2b8"}.get(f["kind"], CORAL)
    comps = [
        box([sx, sy, sz], CARDBOARD, [0, sy / 2, 0], roughness=0.95),
        box([sx + 0.004, 0.06, sz * 0.25], TAPE, [0, sy - 0.028, 0]),
        box([sx + 0.006, 0.08, sz + 0.006], stripe, [0, sy * 0.3, 0]),
        box([sx * 0.45, sy * 0.35, 0.005], "#ffffff", [0, sy * 0.62, sz / 2 + 0.002]),
        box([sx * 0.3, sy * 0.2, 0.006], stripe, [0, sy * 0.62, sz / 2 + 0.003]),
        collider([sx, sy, sz], [0, sy / 2, 0]),
    ]
    name = f["pack_template"]
    template(name, node(name, layer="Holdable", comps=comps,
                        children=[inst(f["template"], "Piece", active=False)]))


def furniture():
    for f in FURNITURE:
        {"shelf": shelf_unit, "cabin": cabin, "sink": sink, "trash": trash_can}.get(f["kind"], decor)(f)
        furniture_pack(f)


# ---- fixed props used by the level ----------------------------------------------------------

def props():
    # Checkout counter: the customer side is +z, the cashier stands on -z.
    L, D, H = 2.4, 0.7, 0.95
    # The cashier's side of the counter, where the player aims to work the desk (the level tells
    # it which desk it is).
    desk = node("CashierDesk", pos=[0, H, -0.05], layer="Interactable", comps=[
        {"type": "CashierDesk", "displayName": "Work the checkout", "interactDelayDuration": -1,
         "outlinable": "CashierDesk/Outline"},
        collider([L + 0.04, 0.5, D + 0.12], [0, 0.2, 0])], children=[
        node("Outline", comps=[{"type": "Outlinable", "enabled": False, "outlineColor": "#ffd84a",
                                "targets": ["."]}])])
    template("CheckoutCounter", node("CheckoutCounter", layer="Furniture", comps=[
        rbox([L, H - 0.05, D], "#ffffff", [0, (H - 0.05) / 2, 0], radius=0.02),
        box([L - 0.1, 0.5, 0.01], TEAL, [0, 0.45, D / 2 + 0.002]),
        box([L - 0.1, 0.06, 0.012], SUNNY, [0, 0.75, D / 2 + 0.004]),
        rbox([L + 0.06, 0.06, D + 0.06], WOOD, [0, H - 0.03, 0], radius=0.015, roughness=0.5),
        box([L - 0.1, 0.08, D - 0.1], "#2d7f78", [0, 0.04, 0]),
        collider([L, H, D], [0, H / 2, 0]),
    ], children=[node("FrontText", pos=[0, 0.48, D / 2 + 0.01], rot=[0, 180, 0],
                      comps=[text("Thank you!", 0.2, "#ffffff")]), desk]))
    template("CashRegister", node("CashRegister", comps=[
        rbox([0.42, 0.12, 0.36], INK, [0, 0.06, 0], radius=0.02),
        box([0.38, 0.06, 0.3], "#4c566a", [0, 0.15, -0.02]),
        rbox([0.3, 0.2, 0.03], INK, [0, 0.3, -0.12], radius=0.01, rotation=[-15, 0, 0]),
        box([0.26, 0.16, 0.032], "#9be7ff", [0, 0.3, -0.118], rotation=[-15, 0, 0], emissive="#9be7ff90"),
        box([0.2, 0.02, 0.14], "#d8dee9", [0, 0.185, 0.06]),
    ]))
    template("CardReader", node("CardReader", comps=[
        rbox([0.1, 0.04, 0.16], "#3b4252", [0, 0.02, 0], radius=0.01),
        box([0.07, 0.005, 0.05], "#a3be8c", [0, 0.043, -0.04], emissive="#a3be8c80"),
        box([0.07, 0.005, 0.06], "#d8dee9", [0, 0.043, 0.03]),
    ]))
    # The tray a shopper's goods are laid out on at the desk: four by two places, never saved.
    template("CheckoutTray", node("CheckoutTray", comps=[
        box([0.7, 0.02, 0.5], "#c9d1d6", [0, 0.01, 0], roughness=0.3),
        box([0.7, 0.05, 0.02], "#aeb8bf", [0, 0.035, 0.24]),
        box([0.7, 0.05, 0.02], "#aeb8bf", [0, 0.035, -0.24]),
    ], children=[
        node("TrayShelf", pos=[0, 0.02, 0], active=False, comps=[
            {"type": "ProductsShelf", "firstProductPoint": "TrayShelf/FirstProductPoint",
             "spaceMatrixSize": [4, 2], "offsetBetweenMatrixSpaces": [0.16, 0.2]}], children=[
            node("FirstProductPoint", pos=[-0.24, 0, -0.1])]),
    ]))
    money_models()
    # The laptop on its little desk; the screen faces -z (the player stands on -z).
    template("LaptopDesk", node("LaptopDesk", layer="Furniture", comps=[
        rbox([1.2, 0.05, 0.65], WOOD, [0, 0.74, 0], radius=0.015, roughness=0.5),
        box([0.05, 0.72, 0.05], WOOD_DARK, [-0.55, 0.36, -0.27]),
        box([0.05, 0.72, 0.05], WOOD_DARK, [0.55, 0.36, -0.27]),
        box([0.05, 0.72, 0.05], WOOD_DARK, [-0.55, 0.36, 0.27]),
        box([0.05, 0.72, 0.05], WOOD_DARK, [0.55, 0.36, 0.27]),
        cyl(0.1, 0.12, CORAL, [0.42, 0.825, 0.12]),
        cyl(0.07, 0.01, "#5a3d2b", [0.42, 0.88, 0.12]),
        box([0.18, 0.01, 0.24], "#ffffff", [-0.4, 0.77, -0.05], rotation=[0, 12, 0]),
        collider([1.2, 0.77, 0.65], [0, 0.385, 0]),
    ], children=[
        # Using it opens the laptop window (the level's order manager takes the purchases).
        node("Laptop", pos=[0, 0.765, 0], layer="Interactable", comps=[
            {"type": "Laptop", "displayName": "Laptop", "interactDelayDuration": -1, "outlinable": "Laptop"},
            {"type": "Outlinable", "enabled": False, "outlineColor": "#ffd84a"},
            rbox([0.38, 0.02, 0.26], "#d8dee9", [0, 0.01, 0], radius=0.008, roughness=0.3),
            box([0.34, 0.003, 0.14], "#4c566a", [0, 0.021, -0.03]),
            rbox([0.38, 0.25, 0.015], "#d8dee9", [0, 0.14, 0.125], radius=0.008, rotation=[-12, 0, 0]),
            box([0.34, 0.21, 0.005], "#6fd3ff", [0, 0.14, 0.115], rotation=[-12, 0, 0], emissive="#6fd3ff90"),
            collider([0.4, 0.3, 0.3], [0, 0.15, 0]),
        ]),
    ]))
    template("Stool", node("Stool", comps=[
        cyl(0.36, 0.05, CORAL, [0, 0.5, 0]), cyl(0.05, 0.48, CHROME, [0, 0.24, 0], roughness=0.3),
        cyl(0.3, 0.02, CHROME, [0, 0.01, 0], roughness=0.3)]))
    street_props()


# Bills and coins the cashier counts onto the desk: a bill is a thin note with its value's band,
# a coin a little disc.
BILLS = {"Cash1": ("#a8d8a0", "#6fb36a"), "Cash5": ("#b5d99a", "#d9b44a"), "Cash10": ("#a7d3c9", "#d97a5b"),
         "Cash20": ("#b8cfe3", "#5b8fd9"), "Cash50": ("#d6c6e8", "#9b6bd1")}
COINS = {"Cent1": (0.019, "#c77b47"), "Cent5": (0.021, "#c9d1d6"), "Cent10": (0.018, "#d8dee3"),
         "Cent25": (0.024, "#dfe6eb"), "Cent50": (0.03, "#e8c15a")}


def money_models():
    for name, (paper, band) in BILLS.items():
        template(name, node(name, comps=[
            box([0.15, 0.002, 0.07], paper, [0, 0.001, 0], roughness=0.9, castShadows=False),
            box([0.03, 0.0025, 0.07], band, [-0.045, 0.001, 0], castShadows=False),
            cyl(0.03, 0.0025, "#f7f5ef", [0.03, 0.001, 0], castShadows=False)]))
    for name, (d, colour) in COINS.items():
        template(name, node(name, comps=[cyl(d, 0.003, colour, [0, 0.0015, 0], roughness=0.25, castShadows=False)]))


def street_props():
    template("StreetLamp", node("StreetLamp", layer="Default", comps=[
        cyl(0.3, 0.3, "#37474f", [0, 0.15, 0]),
        cyl(0.12, 4.2, "#455a64", [0, 2.3, 0], roughness=0.4),
        box([0.08, 0.08, 0.9], "#455a64", [0, 4.3, -0.4]),
        mesh("cone", [0.5, 0.3, 0.5], "#37474f", [0, 4.22, -0.8]),
        sphere(0.24, "#fff3c4", [0, 4.08, -0.8], emissive="#ffe9a6c0", castShadows=False),
        collider([0.3, 4.4, 0.3], [0, 2.2, 0]),
    ]))
    template("StreetTree", node("StreetTree", comps=[
        box([1.2, 0.06, 1.2], "#8d6e63", [0, 0.03, 0]),
        box([1.0, 0.07, 1.0], "#6d4c41", [0, 0.035, 0]),
        cyl(0.22, 2.2, "#7b5e45", [0, 1.1, 0]),
        sphere(1.9, "#66bb6a", [0, 2.8, 0], roughness=0.9),
        sphere(1.3, "#81c784", [0.55, 3.35, 0.3], roughness=0.9),
        sphere(1.2, "#4caf50", [-0.5, 3.2, -0.35], roughness=0.9),
        collider([0.3, 2.2, 0.3], [0, 1.1, 0]),
    ]))
    template("StreetBench", node("StreetBench", comps=[
        box([1.6, 0.06, 0.42], WOOD, [0, 0.46, 0]),
        box([1.6, 0.32, 0.05], WOOD, [0, 0.72, -0.2], rotation=[-10, 0, 0]),
        box([0.06, 0.46, 0.4], "#37474f", [-0.7, 0.23, 0]),
        box([0.06, 0.46, 0.4], "#37474f", [0.7, 0.23, 0]),
        box([0.06, 0.5, 0.06], "#37474f", [-0.7, 0.65, -0.2]),
        box([0.06, 0.5, 0.06], "#37474f", [0.7, 0.65, -0.2]),
        collider([1.6, 0.9, 0.45], [0, 0.45, 0]),
    ]))
    template("FlowerPlanter", node("FlowerPlanter", comps=[
        rbox([1.4, 0.45, 0.45], "#ffffff", [0, 0.225, 0], radius=0.04),
        box([1.3, 0.04, 0.36], "#5a3d2b", [0, 0.44, 0]),
        sphere(0.34, "#66bb6a", [-0.45, 0.56, 0]), sphere(0.38, "#4caf50", [0, 0.58, 0]),
        sphere(0.34, "#66bb6a", [0.45, 0.56, 0]),
        sphere(0.12, "#ff6f91", [-0.5, 0.72, 0.08], castShadows=False),
        sphere(0.12, "#ffd25e", [-0.2, 0.76, -0.05], castShadows=False),
        sphere(0.12, "#ff8a6b", [0.15, 0.77, 0.06], castShadows=False),
        sphere(0.12, "#b388ff", [0.45, 0.72, -0.04], castShadows=False),
        collider([1.4, 0.5, 0.45], [0, 0.25, 0]),
    ]))
    template("Hydrant", node("Hydrant", comps=[
        cyl(0.24, 0.6, "#e53935", [0, 0.3, 0], roughness=0.5), sphere(0.24, "#e53935", [0, 0.62, 0]),
        mesh("cylinder", [0.1, 0.34, 0.1], "#c62828", [0, 0.42, 0], rotation=[0, 0, 90]),
        cyl(0.3, 0.05, "#c62828", [0, 0.025, 0]), collider([0.3, 0.75, 0.3], [0, 0.37, 0])]))
    template("StreetBin", node("StreetBin", comps=[
        cyl(0.5, 0.85, "#43a047", [0, 0.45, 0]), cyl(0.54, 0.06, "#2e7d32", [0, 0.88, 0]),
        box([0.06, 0.05, 0.2], "#2e7d32", [0, 0.05, 0]), collider([0.5, 0.9, 0.5], [0, 0.45, 0])]))
    template("SandwichBoard", node("SandwichBoard", comps=[
        box([0.6, 0.9, 0.03], "#2f3b45", [0, 0.5, 0.16], rotation=[-12, 0, 0]),
        box([0.6, 0.9, 0.03], "#2f3b45", [0, 0.5, -0.16], rotation=[12, 0, 0]),
        box([0.64, 0.05, 0.05], WOOD, [0, 0.95, 0]),
        collider([0.65, 1.0, 0.45], [0, 0.5, 0]),
    ], children=[
        node("Front", pos=[0, 0.56, 0.185], rot=[12, 180, 0], comps=[text("Fresh rolls\ntoday!", 0.1, "#ffffff")]),
        node("Back", pos=[0, 0.56, -0.185], rot=[12, 0, 0], comps=[text("Clean cabins\ninside", 0.1, SUNNY)]),
    ]))
    # The delivery van: its back doors face -z. It drives its rounds for the deliveries (the
    # level gives it the points of its round).
    van_col = "#ffffff"
    template("CargoVan", node("CargoVan", layer="Default", comps=[
        {"type": "CargoCar"},
        rbox([2.0, 1.9, 4.4], van_col, [0, 1.35, 0], radius=0.15, roughness=0.5),
        box([2.02, 0.35, 3.0], TEAL, [0, 1.1, -0.6]),
        rbox([1.9, 0.9, 1.0], van_col, [0, 0.85, 2.6], radius=0.12),
        box([1.7, 0.6, 0.05], "#9fd5ec", [0, 1.75, 2.2], rotation=[-25, 0, 0], roughness=0.1),
        box([2.04, 0.55, 0.9], "#9fd5ec", [0, 1.85, 1.6], roughness=0.1),
        box([1.7, 0.25, 0.1], "#37474f", [0, 0.45, 3.12]),
        box([1.7, 0.25, 0.1], "#37474f", [0, 0.45, -2.22]),
        sphere(0.16, "#fff3c4", [0.65, 0.9, 3.1], emissive="#fff3c480"),
        sphere(0.16, "#fff3c4", [-0.65, 0.9, 3.1], emissive="#fff3c480"),
        box([0.2, 0.12, 0.05], "#e53935", [0.8, 0.9, -2.21]),
        box([0.2, 0.12, 0.05], "#e53935", [-0.8, 0.9, -2.21]),
        box([0.02, 1.3, 0.02], "#cfd8dc", [0, 1.5, -2.21]),
        mesh("cylinder", [0.7, 0.3, 0.7], "#263238", [0.9, 0.35, 1.8], rotation=[0, 0, 90]),
        mesh("cylinder", [0.7, 0.3, 0.7], "#263238", [-0.9, 0.35, 1.8], rotation=[0, 0, 90]),
        mesh("cylinder", [0.7, 0.3, 0.7], "#263238", [0.9, 0.35, -1.4], rotation=[0, 0, 90]),
        mesh("cylinder", [0.7, 0.3, 0.7], "#263238", [-0.9, 0.35, -1.4], rotation=[0, 0, 90]),
        collider([2.0, 2.3, 5.0], [0, 1.15, 0.4]),
    ], children=[
        node("SideLogoL", pos=[1.03, 1.75, -0.6], rot=[0, 270, 0], comps=[text("Roll Express", 0.32, TEAL)]),
        node("SideLogoR", pos=[-1.03, 1.75, -0.6], rot=[0, 90, 0], comps=[text("Roll Express", 0.32, TEAL)]),
    ]))


# ---- people and their bubbles -----------------------------------------------------------------

BEHAVIOURS = "Behaviours/"


def behaviour(cls, repeatable=False, fields=None, on_started=None):
    comp = {"type": cls}
    if repeatable:
        comp["IsRepeatable"] = True
    if on_started:
        comp["OnStarted"] = on_started
    comp.update(fields or {})
    return node(cls, comps=[comp])


# The shop's customers: each template one person (its looks fixed), so the street mixes them
# and two people in a row never come from the same one.
SHOPPERS = [
    ("CustomerAda", {"skin": "#f1c7a5", "hairStyle": "bob", "hair": "#3b2a20", "topStyle": "tshirt",
                     "top": "#ff8a6b", "bottomStyle": "trousers", "bottom": "#3e5c86", "height": 1.66, "build": -0.3}),
    ("CustomerBruno", {"skin": "#8d5a3b", "hairStyle": "short", "hair": "#1f1a17", "topStyle": "jacket",
                       "top": "#2f7f76", "topInner": "#f4f4f0", "bottomStyle": "trousers", "bottom": "#37474f",
                       "height": 1.84, "build": 0.5}),
    ("CustomerChloe", {"skin": "#e0ac8a", "hairStyle": "long", "hair": "#b5651d", "topStyle": "longSleeve",
                       "top": "#b388ff", "bottomStyle": "skirt", "bottom": "#2e3440", "height": 1.7,
                       "glasses": True}),
    ("CustomerDev", {"skin": "#c68642", "hairStyle": "cap", "cap": "#ffd25e", "hair": "#2b1d14",
                     "topStyle": "tshirt", "top": "#7cc6f2", "bottomStyle": "shorts", "bottom": "#5a6b7d",
                     "height": 1.76, "bag": True, "bagColor": "#e57357"}),
    ("CustomerEmi", {"skin": "#f6d3b3", "hairStyle": "bun", "hair": "#111111", "topStyle": "jacket",
                     "top": "#ffd6e0", "topInner": "#ffffff", "bottomStyle": "trousers", "bottom": "#8fd67a",
                     "height": 1.6, "build": -0.5}),
    ("CustomerFinn", {"skin": "#ffdbc4", "hairStyle": "short", "hair": "#e6c35c", "topStyle": "longSleeve",
                      "top": "#5cb85c", "bottomStyle": "trousers", "bottom": "#c9a27e", "height": 1.9,
                      "build": -0.1, "glasses": True, "glassesColor": "#7a4b2a"}),
    ("CustomerGrace", {"skin": "#5c3a28", "hairStyle": "long", "hair": "#241812", "topStyle": "tshirt",
                       "top": "#ffffff", "bottomStyle": "skirt", "bottom": "#d9534f", "height": 1.72}),
    ("CustomerHugo", {"skin": "#d9a47e", "hairStyle": "bald", "hair": "#6d6d6d", "topStyle": "jacket",
                      "top": "#8a5a33", "topInner": "#fff3b0", "bottomStyle": "trousers", "bottom": "#263238",
                      "height": 1.78, "build": 0.8, "bag": True, "bagColor": "#455a64"}),
]


# A person's rig reads the shelf and payment poses under the game's animation parameter names
# (game/characters/AnimationParameters.h).
PERSON_RIG = {"type": "ProceduralRig", "reachParameter": "IsInteractingWithShelf", "offerParameter": "InPayment"}


def customer(name, looks=None):
    """A shopper: walks the navigation mesh with a crowd agent, its body a figure of simple
    shapes posed by the procedural rig (`looks`, or someone random). Behaviours hang under
    "Behaviours", one object per behaviour named after its class; none starts by itself (the
    spawner says what to do). It carries a basket (a small shelf of its own) while it shops and
    a bag out once served."""
    walk = BEHAVIOURS + "RandomlyWalkAroundBehaviour"
    # Walking somewhere on purpose ends the wandering.
    stop_wandering = [{"target": walk, "type": "RandomlyWalkAroundBehaviour", "method": "KillSelf"}]
    behaviours = [
        behaviour("MoveToTargetPointBehaviour", repeatable=True, on_started=stop_wandering,
                  fields={"destinationUpdateSpan": 0.5, "stoppingDistanceDivision": 3,
                          "checkDistanceWithoutHeightValue": True, "rotateAfterReachThePosition": True}),
        behaviour("RandomlyWalkAroundBehaviour",
                  fields={"walkAreaRange": [3, 7], "walkTimeRange": [2, 4], "idleTimeRange": [1, 2]}),
        behaviour("LeaveFromBuildingBehaviour"),
        behaviour("InteractWithShelfLineBehaviour", repeatable=True),
        behaviour("InteractWithShelfBehaviour", fields={"interactDuration": 3, "productCountRangeFromSameShelf": [1, 2],
                                                        "differentShelfVisitCountRange": [0, 1]}),
        behaviour("InteractWithCashierLineBehaviour", repeatable=True),
        behaviour("PukeBehaviour", fields={"pukeDuration": 1.5, "pukeDirtSpawnDuration": 0.75,
                                           "dirtInteractableTemplate": "VomitStain"}),
        behaviour("InteractWithServiceLineBehaviour", repeatable=True),
        behaviour("InteractWithTableToEatBehaviour"),
    ]
    cash = node("CashGroup", pos=[0.22, 0.95, 0.38], active=False, comps=[
        box([0.15, 0.008, 0.07], "#8fd67a", [0, 0, 0]), box([0.15, 0.008, 0.07], "#7cc46a", [0.01, 0.01, 0.005],
                                                           rotation=[0, 8, 0])])
    card = node("CardGroup", pos=[0.22, 0.95, 0.38], active=False, comps=[
        rbox([0.085, 0.006, 0.054], "#3f7fd9", radius=0.004), box([0.02, 0.007, 0.015], SUNNY, [-0.02, 0, 0])])
    # A basket carried low at the right side; its shelf holds up to six goods, three by two. Its
    # sides are lower than the shortest product, so what it holds shows from every side.
    basket = node("MarketBasket", pos=[0.3, 0.5, 0.12], active=False, comps=[
        {"type": "CustomerMarketBasket", "shelf": "MarketBasket/BasketShelf"},
        box([0.38, 0.012, 0.24], "#e53935", [0, 0.006, 0]),
        box([0.38, 0.07, 0.01], "#e53935", [0, 0.035, 0.115]),
        box([0.38, 0.07, 0.01], "#e53935", [0, 0.035, -0.115]),
        box([0.01, 0.07, 0.24], "#e53935", [0.185, 0.035, 0]),
        box([0.01, 0.07, 0.24], "#e53935", [-0.185, 0.035, 0]),
        box([0.02, 0.29, 0.02], "#37474f", [0, 0.215, 0.1]),
        box([0.02, 0.29, 0.02], "#37474f", [0, 0.215, -0.1]),
        box([0.02, 0.02, 0.22], "#37474f", [0, 0.36, 0]),
    ], children=[
        # Room for two shelves' worth: three across, two deep.
        node("BasketShelf", pos=[0, 0.012, 0], comps=[{"type": "ProductsShelf", "spaceMatrixSize": [3, 2],
                                                       "offsetBetweenMatrixSpaces": [0.12, 0.12],
                                                       "firstProductPoint": "MarketBasket/BasketShelf/FirstProductPoint"}],
             children=[
            node("FirstProductPoint", pos=[-0.12, 0, -0.06])]),
    ])
    bag = node("MarketBag", pos=[-0.3, 0.45, 0.08], active=False, comps=[
        {"type": "CustomerMarketBag"},
        box([0.28, 0.32, 0.16], "#d2a86c", [0, 0.16, 0], roughness=0.95),
        box([0.282, 0.06, 0.162], "#c99a5b", [0, 0.3, 0]),
        box([0.02, 0.12, 0.02], "#8a5a33", [0.07, 0.38, 0]),
        box([0.02, 0.12, 0.02], "#8a5a33", [-0.07, 0.38, 0]),
        box([0.16, 0.02, 0.02], "#8a5a33", [0, 0.44, 0]),
    ])
    figure = {"type": "CharacterFigure", "seed": -1}
    if looks:
        figure = {"type": "CharacterFigure", "looks": looks}
    me = {"type": "Customer", "cashGroup": "CashGroup", "cardGroup": "CardGroup",
          "paymentExtendPoint": "PaymentExtendPoint", "serviceSpawnPoint": "ServiceSpawnPoint",
          "marketBasket": "MarketBasket", "marketBag": "MarketBag", "profileSprite": "faces/" + name}
    CUSTOMER_COMPONENTS.append(me)
    template(name, node(name, layer="Character", comps=[
        me,
        {"type": "NavMeshAgent", "speed": 3.5, "angularSpeed": 360, "acceleration": 8, "stoppingDistance": 0.6,
         "autoBraking": True, "avoidancePriority": 50, "radius": 0.3, "height": 1.8},
        {"type": "CharacterHealthController", "maxHealth": 100},
        # Seen by trigger volumes (the entrance, cabins); the crowd moves it, nothing pushes it.
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
    ], children=[
        node("Model", comps=[{"type": "Animator"}, PERSON_RIG, figure, {"type": "AnimatorHandler"}]),
        node("Behaviours", comps=[{"type": "BehaviourManager", "isWaitsGameStateToStart": True, "character": ".",
                                   "initialBehaviour": []}], children=behaviours),
        cash, card, basket, bag,
        node("PaymentExtendPoint", pos=[0.05, 1.05, 0.55]),
        node("ServiceSpawnPoint", pos=[0, 1.0, 0.35]),
    ]))


CUSTOMER_COMPONENTS = []


def vomit_stain():
    """What a sick customer leaves on the floor: a few flat blobs, no collider."""
    template("VomitStain", node("VomitStain", comps=[
        cyl(0.62, 0.006, "#b5c46a", [0, 0.004, 0], roughness=0.3, castShadows=False),
        cyl(0.34, 0.008, "#a3b25a", [0.22, 0.005, 0.12], roughness=0.3, castShadows=False),
        cyl(0.26, 0.008, "#c2cf7a", [-0.2, 0.005, -0.14], roughness=0.3, castShadows=False),
        cyl(0.12, 0.01, "#d8e08f", [0.05, 0.006, 0.3], roughness=0.3, castShadows=False),
    ]))


def message_bubble():
    """A complaint on the HUD: a rounded card with the customer's face and a line of text."""
    W, H = 500, 150
    face = 108
    template("MessageBubble", node("MessageBubble", comps=[
        {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [W, H]},
        {"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False},
        {"type": "Image", "color": "#fffdf7f2", "cornerRadius": 34, "raycastTarget": False},
        {"type": "MessageBubbleInfoLabel", "image": "FaceFrame/Face", "messageBubbleCanvasGroup": ".",
         "messageText": "Text"},
    ], children=[
        node("FaceFrame", comps=[
            {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
             "anchoredPosition": [18, 0], "sizeDelta": [face + 10, face + 10]},
            {"type": "Image", "color": "#ff8a6b", "fillMethod": "Radial360", "raycastTarget": False}], children=[
            node("Face", comps=[
                {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                 "sizeDelta": [face, face]},
                {"type": "Image", "color": "#f6c9a0", "fillMethod": "Radial360", "raycastTarget": False}]),
            # drawn over a face picture too: a worried look
            node("EyeL", comps=[{"type": "RectTransform", "anchoredPosition": [-18, 10], "sizeDelta": [14, 18]},
                                {"type": "Image", "color": "#2e3440", "fillMethod": "Radial360",
                                 "raycastTarget": False}]),
            node("EyeR", comps=[{"type": "RectTransform", "anchoredPosition": [18, 10], "sizeDelta": [14, 18]},
                                {"type": "Image", "color": "#2e3440", "fillMethod": "Radial360",
                                 "raycastTarget": False}]),
            node("Mouth", comps=[{"type": "RectTransform", "anchoredPosition": [0, -24], "sizeDelta": [34, 8]},
                                 {"type": "Image", "color": "#8a3b3b", "cornerRadius": 4, "raycastTarget": False}]),
        ]),
        node("Text", comps=[
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [face + 44, 16],
             "offsetMax": [-22, -16]},
            {"type": "Text", "text": "", "fontSize": 34, "color": "#2e3440", "alignment": "MiddleLeft",
             "wrap": True, "autoSize": True, "minFontSize": 22, "maxFontSize": 36, "raycastTarget": False}]),
    ]))


def people():
    customer("Customer")  # someone random (the people demo, tests)
    for name, looks in SHOPPERS:
        customer(name, looks)
    apply_simulator_type(CUSTOMER_COMPONENTS, None)
    vomit_stain()
    message_bubble()


# ---- the player ------------------------------------------------------------------------------

def player():
    """The player: a capsule controller with the desktop and touch input, movement and camera
    controllers side by side (the desktop/mobile switch enables one set), the first-person camera
    with its hold point, and the child objects its sub-managers live on."""
    ground = ["Ground", "Furniture", "Default"]

    # Both platforms walk at the same pace at full input: 3.5 m/s is a brisk shopkeeper's hurry,
    # across the 10 m shop in about three seconds, yet easy to stop within reach (3 m) of the
    # shelf slot one is aiming at; the steps fall about twice a second at that pace.
    def movement(kind):
        return {"type": kind + "PlayerMovementController", "movementSpeed": 3.5, "gravityValue": -9.81,
                "groundLayer": ground, "groundCheckRadius": 0.4, "jumpHeight": 1.2, "footstepStride": 1.5}

    # Look: 40 turns the mouse 4 degrees per 60 pixels; 140 on touch turns a drag across the look
    # area of a 1280 x 720 screen (768 units once scaled, x the 0.1 turn sensitivity) half a circle.
    camera = node("PlayerCamera", pos=[0, 1.65, 0], comps=[
        {"type": "DesktopPlayerCameraController", "mouseSensitivity": 40},
        {"type": "MobilePlayerCameraController", "mouseSensitivity": 140},
        {"type": "VirtualCamera", "priority": 10, "fieldOfView": 60}], children=[
        node("CameraForwardPoint", pos=[0, 0, 0.5]),
        node("DefaultHoldPoint", pos=[0.28, -0.38, 0.75], comps=[{"type": "ObjectHoldPoint", "id": "DefaultHoldPoint"}]),
    ])
    managers = [node(n, comps=[{"type": n}]) for n in ["PlayerInterarctionManager", "PlayerObjectHoldManager",
                                                       "PlayerProductsPackManager"]]
    # Filled in when their parts of the game arrive.
    later = [node(n) for n in ["PlayerFurniturePackManager",
                               "PlayerFurniturePlacementManager", "PlayerTrashManager", "PlayerCleanManager"]]
    template("Player", node("Player", tag="Player", layer="Player", comps=[
        {"type": "Player", "isPlayer": True, "cameraForwardPoint": "PlayerCamera/CameraForwardPoint"},
        {"type": "CharacterHealthController", "maxHealth": 100},
        {"type": "CharacterController", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0], "stepOffset": 0.3,
         "slopeLimit": 45},
        {"type": "DesktopPlayerInputManager"},
        {"type": "MobilePlayerInputManager", "movementInputMultiplier": 1.0},
        movement("Desktop"),
        movement("Mobile"),
        {"type": "PlayerController"},
        {"type": "PlayerCollision"},
        {"type": "PlayerMovement", "enabled": False, "movementSpeed": 5, "useCameraDirectionAsForward": True},
        {"type": "PlayerPositionTracker"},
    ], children=[camera, node("Model", comps=[{"type": "Animator"}, {"type": "AnimatorHandler"}, {"type": "PlayerAnimator"}]),
                 # The crowd sees the player: walkers steer round this agent, which stands where the
                 # player stands (it never moves the player); standing still, the player is cut out
                 # of the mesh instead, so walkers plan their way round.
                 node("CrowdBody", comps=[{"type": "CrowdPresence"},
                                          {"type": "NavMeshAgent", "speed": 3.5, "radius": 0.3, "height": 1.8,
                                           "stoppingDistance": 0, "avoidancePriority": 0, "updateRotation": False},
                                          {"type": "NavMeshObstacle", "shape": "Capsule", "radius": 0.3,
                                           "height": 1.8, "center": [0, 0.9, 0], "carving": True,
                                           "carveOnlyStationary": True, "carvingTimeToStationary": 0.5,
                                           "carvingMoveThreshold": 0.1}])]
        + managers + later))


def main():
    goods()
    toilets()
    furniture()
    props()
    people()
    player()
    for name, doc in TEMPLATES.items():
        write_json("templates/%s.json" % name, doc)


if __name__ == "__main__":
    main()
