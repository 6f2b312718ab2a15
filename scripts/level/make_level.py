#!/usr/bin/env python3
"""Writes content/levels/Game Scene.json: the managers, the shop and the street.

World frame: +y up. The shop floor lies at x < 7.25 (front wall on x = 7.25), the door and the
entrance between 7.25 and 9.5, the street runs along z at x > 9.5. Nothing but the street
itself reaches past |z| = 15; the street ends (where customers appear and leave) sit at
z = +-28 under the "StreetEnds" group and the customers manager.

The shop floor is a grid of 5 m cells: grid x grows to the right (world -z), grid y to the
front (world +x). Run: python3 scripts/level/make_level.py
"""
import math

from customer_setter import apply_simulator_type
from make_catalog import POOL_SIZE
from make_templates import SHOPPERS
from make_ui import cashier_canvas, register_screen
from content import (CHROME, CORAL, CREAM, FURN, GLASS, INK, MINT, SUNNY, TEAL, WOOD, WOOD_DARK, block_collider,
                     block_mesh, box, collider, cyl, inst, mesh, node, rbox, sphere, static, text, write_json)

CELL = 5.0
WALL_T = 0.2
WALL_H = 3.2
ROOF_T = 0.22
ROOF_W = CELL + WALL_T - 0.04
FRONT_X = 7.25          # inner edge of the shop
DOOR_HALF = 1.0         # the doorway spans z -1..1
JAMB_PROUD = 0.005      # how far the door frame's jambs stand into the doorway
STREET_END = 35.0

BASE_CELLS = [(-1, 0), (0, 0), (-1, -1), (0, -1)]
BUY_ORDER = [(-1, -2), (0, -2), (-2, -1), (1, -1), (-2, -2), (1, -2)]
ALL_CELLS = BASE_CELLS + BUY_ORDER

FACADE = "#45b0a3"
FACADE_TRIM = "#ffffff"
WALL_IN = "#fff0d8"
DOOR_GLASS = "#d8f0fa58"  # clearer than the shop windows: the doors are for seeing who comes
WAINSCOT = "#bfe8da"
OUTER_WALL = "#e7dccb"


def cell_center(gx, gy):
    return 4.75 + CELL * gy, -(CELL * gx + 2.5)


def cell_name(c):
    return "Cell (%d, %d)" % c


def is_open_at_start(c):
    return c in BASE_CELLS


# ---- walls ---------------------------------------------------------------------------------
# A wall object stands on a cell edge; its local +z points into its cell, local x runs along
# the edge (5.2 m: it overlaps its neighbours by half a thickness so outside corners close).

def plain_wall(name, pos, yaw, active=True, ext_lo=WALL_T / 2, ext_hi=WALL_T / 2):
    """ext_lo/ext_hi: how far the wall runs past the cell corner at its local -x / +x end."""
    a, b = -CELL / 2 - ext_lo, CELL / 2 + ext_hi
    t = WALL_T / 2
    ms = [
        block_mesh(OUTER_WALL, a, b, 0, WALL_H, -t, t),
        block_mesh(WALL_IN, a, b, 1.15, WALL_H, t, t + 0.01),
        block_mesh(WAINSCOT, a, b, 0.12, 1.15, t, t + 0.015),
        block_mesh("#ffffff", a, b, 1.12, 1.18, t, t + 0.03),
        block_mesh("#ffffff", a, b, 0, 0.12, t, t + 0.025),
    ]
    return node(name, pos=pos, rot=[0, yaw, 0], tag="Wall", layer="Wall", active=active,
                comps=ms + [block_collider(a, b, 0, WALL_H, -t, t)])


def corner_piece(name, pos):
    # Fills the notch where two walls of neighbouring cells meet at a back corner.
    return node(name, pos=pos, tag="Wall", layer="Wall", active=False, comps=[
        block_mesh(OUTER_WALL, -0.12, 0.12, 0, WALL_H, -0.12, 0.12),
        block_collider(-0.12, 0.12, 0, WALL_H, -0.12, 0.12)])


def facade_wall(name, pos, cz):
    """The street front of a front-row cell: a shop window, half of the doorway, the parapet
    and the striped awning. Local x is world z - cz; local -z is the street."""
    L = CELL + WALL_T
    t = WALL_T / 2
    # The two front walls meet exactly in the middle of the doorway.
    x0, x1 = (-CELL / 2, L / 2) if cz > 0 else (-L / 2, CELL / 2)
    # the doorway part of this cell, in local x
    dz0, dz1 = -DOOR_HALF - cz, DOOR_HALF - cz
    door = (max(x0, dz0), min(x1, dz1))
    has_door = door[0] < door[1]
    if cz > 0:
        solid = (door[1], x1)      # doorway on the low side
        win = (door[1] + 0.4, x1 - 0.5)
    else:
        solid = (x0, door[0])
        win = (x0 + 0.5, door[0] - 0.4)
    sill, top = 0.55, 2.5
    ms = []

    def both(x_a, x_b, y_a, y_b):
        ms.append(block_mesh(FACADE, x_a, x_b, y_a, y_b, -t, t))
        ms.append(block_mesh(WALL_IN, x_a, x_b, y_a, y_b, t, t + 0.01))

    # pillars beside the window, sill, header
    both(solid[0], win[0], 0, WALL_H)
    both(win[1], solid[1], 0, WALL_H)
    both(win[0], win[1], 0, sill)
    both(win[0], win[1], top, WALL_H)
    if has_door:
        both(door[0], door[1], 2.4, WALL_H)
    # window: glass, white frame and a mullion
    ms.append(block_mesh(GLASS, win[0], win[1], sill, top, -0.015, 0.015, roughness=0.05, castShadows=False))
    fw = 0.07
    for (a, b, c, d) in [(win[0], win[1], sill, sill + fw), (win[0], win[1], top - fw, top),
                         (win[0], win[0] + fw, sill, top), (win[1] - fw, win[1], sill, top)]:
        ms.append(block_mesh(FACADE_TRIM, a, b, c, d, -t - 0.02, -t + 0.03))
    mid = (win[0] + win[1]) / 2
    ms.append(block_mesh(FACADE_TRIM, mid - 0.035, mid + 0.035, sill, top, -0.03, 0.03))
    ms.append(block_mesh("#ffffff", win[0] - 0.05, win[1] + 0.05, sill - 0.06, sill, -t - 0.12, -t))
    # plinth (under the solid front only: the doorway stays a clear step) and parapet with its cap
    ms.append(block_mesh("#2f7f76", solid[0], solid[1], 0, 0.3, -t - 0.03, -t + 0.01))
    ms.append(block_mesh(FACADE, x0, x1, WALL_H, 4.15, -t, t))
    ms.append(block_mesh(FACADE_TRIM, x0, x1, 4.15, 4.25, -t - 0.08, t + 0.05))
    ms.append(block_mesh(FACADE_TRIM, x0, x1, 3.05, 3.15, -t - 0.06, -t))
    # awning over the window: coral and white stripes sloping down towards the street
    n = max(2, int(round((win[1] - win[0]) / 0.4)))
    w = (win[1] - win[0] + 0.2) / n
    depth = 1.0
    slope = math.degrees(math.atan2(0.42, depth))
    for i in range(n):
        col = CORAL if i % 2 == 0 else "#fff8f0"
        cx = win[0] - 0.1 + w * (i + 0.5)
        ms.append(mesh("box", [w, 0.03, depth + 0.05], col, [cx, 2.75 - 0.21, -t - depth / 2],
                       rotation=[-slope, 0, 0], castShadows=True))
        ms.append(mesh("box", [w, 0.2, 0.02], col, [cx, 2.25, -t - depth - 0.02]))
    cols = [block_collider(solid[0], solid[1], 0, WALL_H, -t, t)]
    if has_door:
        cols.append(block_collider(door[0], door[1], 2.4, WALL_H, -t, t))
    # The window's lettering: teal on a white band stuck to the outside of the glass, readable from
    # the street; from inside only the band's plain back shows (never mirrored letters).
    band_w = win[1] - win[0] - 0.5
    window_text = node("WindowText", pos=[mid, 2.08, -0.03], children=[
        node("Band", comps=[rbox([band_w, 0.34, 0.012], "#ffffff", radius=0.04, castShadows=False)]),
        node("Text", pos=[0, 0, -0.012],
             comps=[text("Soft rolls  -  Fresh soap" if cz > 0 else "Clean cabins  -  Happy hands", 0.17, "#2f7f76")]),
    ])
    return node(name, pos=pos, rot=[0, 270, 0], tag="Wall", layer="Wall", comps=ms + cols, children=[window_text])


def floor_node(cx, cz, gx, gy):
    # The slab reaches 2 cm under its -x and -z neighbours (same colour, same plane), so no crack
    # shows at the 5 m seams, and stops exactly at its +x and +z edges (the shop front stays put). Four tiles a side: an even count, so the checkerboard's colour depends only on the
    # tile's place in its cell and runs on unbroken from one cell into the next.
    # The dark tiles come first and share the slab's material (they cast, as it does, into the
    # still shadow map, which is drawn only when it changes): the floor is merged into one mesh
    # in this order, and the slab drawn after them is hidden where they lie, not shaded twice.
    ms = []
    tile = CELL / 4
    for i in range(4):
        for j in range(4):
            if (i + j) % 2 == 0:
                ms.append(box([tile - 0.02, 0.004, tile - 0.02], "#dcc29c",
                              [-CELL / 2 + tile * (i + 0.5), 0.001, -CELL / 2 + tile * (j + 0.5)],
                              roughness=0.6))
    ms.append(box([CELL + 0.02, 0.1, CELL + 0.02], "#f3e6cf", [-0.01, -0.05, -0.01], roughness=0.6))
    return node("Floor", layer="Ground", comps=ms + [collider([CELL, 0.1, CELL], [0, -0.05, 0])])


def roof_node():
    return node("Roof", pos=[0, WALL_H, 0], comps=[
        # The roof lets the sun through: the shop reads as a bright, skylit room.
        # A little short of the wall faces so the edge never shares a plane with the shop front.
        box([ROOF_W, ROOF_T, ROOF_W], "#fff6e8", [0, ROOF_T / 2, 0], roughness=0.9, castShadows=False,
            emissive="#fff2de30"),
        # The roofing on top: its face up and a 2 cm rim round it, no underside (it would only
        # ever be drawn behind the ceiling).
        mesh("plane", [ROOF_W - 0.04, 0, ROOF_W - 0.04], "#9aa5ad", [0, ROOF_T + 0.02, 0], castShadows=False),
        box([ROOF_W, 0.02, 0.02], "#9aa5ad", [0, ROOF_T + 0.01, ROOF_W / 2 - 0.01], castShadows=False),
        box([ROOF_W, 0.02, 0.02], "#9aa5ad", [0, ROOF_T + 0.01, -ROOF_W / 2 + 0.01], castShadows=False),
        box([0.02, 0.02, ROOF_W - 0.04], "#9aa5ad", [ROOF_W / 2 - 0.01, ROOF_T + 0.01, 0], castShadows=False),
        box([0.02, 0.02, ROOF_W - 0.04], "#9aa5ad", [-ROOF_W / 2 + 0.01, ROOF_T + 0.01, 0], castShadows=False),
        rbox([1.6, 0.05, 0.5], "#fffdf5", [0, -0.03, -0.9], radius=0.02, emissive="#fff4dcd0", castShadows=False),
        rbox([1.6, 0.05, 0.5], "#fffdf5", [0, -0.03, 0.9], radius=0.02, emissive="#fff4dcd0", castShadows=False),
    ])


def cell_node(c):
    gx, gy = c
    cx, cz = cell_center(gx, gy)
    h = CELL / 2
    base = is_open_at_start(c)
    front_n, back_n, left_n, right_n = (gx, gy + 1), (gx, gy - 1), (gx - 1, gy), (gx + 1, gy)
    # Base cells come with the walls of the base block; a closed cell has all four until it
    # opens (the expansion grid then hides the ones shared with open neighbours).
    def shown(n):
        return not (base and n in BASE_CELLS)

    if gy == 0:
        front = facade_wall("FrontWall", [h, 0, 0], cz)
    else:
        front = plain_wall("FrontWall", [h, 0, 0], 270, active=shown(front_n))
    children = [
        floor_node(cx, cz, gx, gy),
        roof_node(),
        front,
        plain_wall("BackWall", [-h, 0, 0], 90, active=shown(back_n)),
        # side walls of the front row stop inside the shop front instead of poking through it
        plain_wall("LeftWall", [0, 0, h], 180, active=shown(left_n), ext_lo=-0.02 if gy == 0 else WALL_T / 2),
        plain_wall("RightWall", [0, 0, -h], 0, active=shown(right_n), ext_hi=-0.02 if gy == 0 else WALL_T / 2),
        corner_piece("BackLeftCorner", [-h, 0, h]),
        corner_piece("BackRightCorner", [-h, 0, -h]),
    ]
    return node(cell_name(c), pos=[cx, 0, cz], active=base, children=children)


def expands_manager():
    return node("ExpandsManager", comps=[{"type": "ExpandsManager"}],
                children=[cell_node(c) for c in ALL_CELLS])


# ---- entrance --------------------------------------------------------------------------------

def door_leaf(name, hinge_z, sign):
    """sign = -1: the leaf runs from the hinge towards -z (left wing), +1 towards +z. A white
    frame (stiles, top rail, a teal kick rail) round one clear pane of glass; push bars on both
    faces near the meeting edge."""
    def z(a, b):  # leaf-local z of the span a..b metres from the hinge
        return (min(a, b) * sign, max(a, b) * sign) if sign > 0 else (max(a, b) * sign, min(a, b) * sign)

    def part(col, a, b, y0, y1, th=0.07, **kw):
        za, zb = z(a, b)
        return block_mesh(col, -th / 2, th / 2, y0, y1, za, zb, **kw)

    c = 0.5 * sign  # the leaf's middle
    stile, top, kick = 0.09, 2.26, 0.32
    ms = [
        part("#ffffff", 0.01, 0.01 + stile, 0.02, 2.38),                 # hinge stile
        part("#ffffff", 0.99 - stile, 0.99, 0.02, 2.38),                 # meeting stile
        part("#ffffff", 0.01 + stile, 0.99 - stile, top, 2.38),          # top rail
        part("#2f7f76", 0.01 + stile, 0.99 - stile, 0.02, kick, th=0.075),  # kick rail
        part("#ffffff", 0.01 + stile, 0.99 - stile, kick, kick + 0.04),  # its white cap
        part(DOOR_GLASS, 0.01 + stile, 0.99 - stile, kick + 0.04, top, th=0.012, roughness=0.05,
             castShadows=False),
    ]
    for x in (-0.065, 0.065):  # push bars, inside and out
        za, zb = z(0.8, 0.83)
        ms.append(block_mesh(CHROME, x - 0.012, x + 0.012, 0.8, 1.4, za, zb, roughness=0.2))
        for y in (0.83, 1.37):
            ms.append(block_mesh(CHROME, min(0, x), max(0, x), y - 0.012, y + 0.012, za, zb, roughness=0.2))
    kids = []
    if sign < 0:
        # Opening hours on a small plate on the street side of the glass (its back, inside, is plain).
        za, zb = z(0.2, 0.8)
        kids.append(node("HoursPlate", pos=[0.012, 1.62, (za + zb) / 2], children=[
            node("Plate", comps=[block_mesh("#ffffff", 0, 0.008, -0.09, 0.09, za - (za + zb) / 2, zb - (za + zb) / 2,
                                            castShadows=False)]),
            node("Text", pos=[0.01, 0, 0], rot=[0, 270, 0], comps=[text("OPEN 8 - 23", 0.08, "#2f7f76")])]))
    # Closed, the leaf shuts the doorway to people; open or swinging, it is cut out of the
    # navigation mesh wherever it stands (re-cut as it swings): people walk round an open leaf and
    # a swinging one sweeps them aside. The door switches the cut on while it is needed.
    obstacle = {"type": "NavMeshObstacle", "enabled": False, "shape": "Box", "center": [0, 1.2, c],
                "size": [0.08, 2.36, 1.0], "carveOnlyStationary": False}
    return node(name, pos=[FRONT_X, 0, hinge_z], layer="Interactable", comps=[
        {"type": "Door", "isOpen": False, "tweenDuration": 0.4, "openedTransform": ENTRANCE + name + "Opened",
         "closedTransform": ENTRANCE + name + "Closed", "doorway": ENTRANCE + "Doorway"}] + ms +
        [collider([0.08, 2.36, 1.0], [0, 1.2, c]), obstacle], children=kids)


ENTRANCE = "Store/Entrance/"


def door_switch(name, label, other, active, colliders):
    """One of the door's two switches; its highlight rings both leaves."""
    return node(name, pos=[FRONT_X, 1.2, 0], layer="Interactable", active=None if active else False, comps=[
        {"type": "DoorInteractableObject", "displayName": label, "interactDelayDuration": -1,
         "doors": [ENTRANCE + "LeftDoor", ENTRANCE + "RightDoor"], "otherInteractableObject": ENTRANCE + other,
         "outlinable": ENTRANCE + name + "/Outline"}] + colliders, children=[
        node("Outline", comps=[{"type": "Outlinable", "enabled": False, "outlineColor": "#ffd84a",
                                "targets": [ENTRANCE + "LeftDoor", ENTRANCE + "RightDoor"]}])])


def entrance():
    ch = [
        door_leaf("LeftDoor", DOOR_HALF, -1),
        door_leaf("RightDoor", -DOOR_HALF, 1),
        node("LeftDoorOpened", pos=[FRONT_X, 0, DOOR_HALF], rot=[0, 270, 0]),
        node("LeftDoorClosed", pos=[FRONT_X, 0, DOOR_HALF]),
        node("RightDoorOpened", pos=[FRONT_X, 0, -DOOR_HALF], rot=[0, 90, 0]),
        node("RightDoorClosed", pos=[FRONT_X, 0, -DOOR_HALF]),
        # The switches: the opening one covers the closed doorway, the closing one the two leaves
        # standing open outside, so the aim finds whichever is shown and the way stays free.
        door_switch("OpenDoorInteractable", "Open the shop", "CloseDoorInteractable", True,
                    [collider([0.3, 2.4, 2.0])]),
        door_switch("CloseDoorInteractable", "Close the shop", "OpenDoorInteractable", False,
                    [collider([1.0, 2.4, 0.2], [0.5, 0, DOOR_HALF]), collider([1.0, 2.4, 0.2], [0.5, 0, -DOOR_HALF])]),
        # Across the doorway, inside and out: someone held at the closed doors stands in it.
        node("DoorCustomerInteractArea", pos=[7.8, 1.0, 0], layer="Trigger", comps=[
            {"type": "DoorCustomerInteractArea"}, collider([2.8, 2.0, 2.4], trigger=True)]),
        node("StoreEnterPoint", pos=[6.0, 0, 0], rot=[0, 270, 0]),
        # What the closed leaves shut to people: the doorway and a body's width either side of it
        # (people wait at its edge, clear of the leaves).
        node("Doorway", pos=[FRONT_X, 0, 0], comps=[
            {"type": "NavMeshGate", "center": [0, 1.2, 0], "size": [0.9, 2.4, 2 * DOOR_HALF], "shut": True}]),
        node("DoorFrame", comps=[
            block_mesh("#ffffff", FRONT_X - 0.12, FRONT_X + 0.14, 2.38, 2.5, -DOOR_HALF - 0.05, DOOR_HALF + 0.05),
            # The jambs stand a little proud of the walls' ends, so no face of theirs lies in the
            # same plane as a wall's (coplanar faces flicker in stripes).
            block_mesh("#ffffff", FRONT_X - 0.12, FRONT_X + 0.14, 0, 2.5, DOOR_HALF - JAMB_PROUD, DOOR_HALF + 0.08),
            block_mesh("#ffffff", FRONT_X - 0.12, FRONT_X + 0.14, 0, 2.5, -DOOR_HALF - 0.08, -DOOR_HALF + JAMB_PROUD),
            block_mesh("#8d9aa3", FRONT_X - 0.3, FRONT_X + 0.3, -0.01, 0.012, -DOOR_HALF, DOOR_HALF),
        ]),
        node("Doormat", pos=[7.95, 0, 0], comps=[
            box([0.9, 0.02, 1.7], "#ff8a6b", [0, 0.01, 0], castShadows=False),
            box([0.75, 0.022, 1.55], "#e57357", [0, 0.011, 0], castShadows=False)]),
        node("InsideMat", pos=[6.6, 0, 0], comps=[
            box([0.9, 0.015, 1.8], "#7a8a94", [0, 0.008, 0], castShadows=False)]),
        shop_sign(),
    ]
    return node("Entrance", children=ch)


def shop_sign():
    x = FRONT_X + WALL_T / 2
    return node("ShopSign", children=[
        node("Board", pos=[x + 0.05, 3.68, 0], comps=[
            rbox([0.1, 0.78, 4.4], "#fffaf0", radius=0.05),
            rbox([0.11, 0.66, 4.26], "#ffe8a3", radius=0.04, center=[0.005, 0, 0])]),
        node("ShopNameText", pos=[x + 0.12, 3.66, 0], rot=[0, 270, 0],
             comps=[text("Quibbleflush", 0.46, "#2f7f76")]),
        node("SignIcon1", pos=[x + 0.14, 3.68, -1.85], comps=[
            mesh("cylinder", [0.34, 0.3, 0.34], "#ffffff", rotation=[0, 0, 90]),
            mesh("cylinder", [0.12, 0.31, 0.12], "#c99a5b", rotation=[0, 0, 90])]),
        node("SignIcon2", pos=[x + 0.14, 3.68, 1.85], comps=[
            rbox([0.14, 0.3, 0.2], "#8fd67a", radius=0.04),
            box([0.06, 0.08, 0.04], "#ffffff", [0, 0.19, 0])]),
        node("ShopNameCamera", pos=[13.5, 2.6, 0], rot=[-8, 270, 0], active=False),
        node("ShopNameLabelInteractable", pos=[x + 0.1, 3.68, 0], layer="Interactable",
             comps=[collider([0.3, 0.8, 4.4], trigger=True)]),
    ])


# ---- checkout, laptop, furniture, decor -------------------------------------------------------

CHECKOUT = "Store/Checkout/CashierSpot/"
BUBBLE_PATH = "UIManager/GamePlay/HUDCanvas/MessageBubbleInfoLabelsScrollViewObject"
CASHIER_CANVAS = "UIManager/GamePlay/CashierCanvas"
# The checkout queue: the first place in front of the desk, then along the floor towards the back
# of the shop, clear of the shelves' queues (z > 2), the entrance (x > 5.5 near z = 0) and the sink
# (x < -1.7 near z = -0.7); 1.4 m apart, so people walk between those standing. World x, z.
CHECKOUT_LINE = [(4.9, -2.3), (3.5, -2.1), (2.1, -2.1), (0.7, -2.1), (-0.7, -2.1), (-2.0, -2.3)]


def checkout_line(dx, dz):
    """The line object in front of the desk with its six standing points, each facing the one
    ahead of it (the first faces the desk)."""
    points = []
    for i, (x, z) in enumerate(CHECKOUT_LINE):
        ax, az = (dx, dz) if i == 0 else CHECKOUT_LINE[i - 1]
        yaw = math.degrees(math.atan2(ax - x, az - z)) % 360
        # children of the line at (dx, dz + 1.05), the line turned by 180 degrees
        lx, lz = -(x - dx), -(z - (dz + 1.05))
        points.append(node("LinePoint - %d" % i, pos=[lx, 0, lz], rot=[0, (yaw - 180) % 360, 0]))
    return node("CashierLine", pos=[0, 0, 1.05], rot=[0, 180, 0], comps=[
        {"type": "CashierLine", "maxCharacterCountInLine": len(CHECKOUT_LINE), "offsetBetweenCharacters": 1.4,
         "linePoints": [CHECKOUT + "CashierLine/" + p["name"] for p in points]}], children=points)


DESK = "Store/Checkout/CashierSpot"
CHECKOUT_X, CHECKOUT_Z = 4.9, -3.35
# What a cash customer hands over on top of the total (the change the player counts back).
ADDITIONAL_PAYMENTS = [0.5, 1, 2.25, 5, 5.75, 10, 20]


def checkout_managers():
    """The desk's sequence, its two payment games and its tray, all on the cashier spot."""
    return [
        {"type": "CashierSpot", "cashierGameplayManager": DESK, "cashierLine": CHECKOUT + "CashierLine",
         "interactPoint": CHECKOUT + "InteractPoint", "serviceSpot": "Store/Checkout/ServiceSpot"},
        {"type": "CashierGameplayManager", "worldUIManager": "Store/Checkout/RegisterScreen",
         "uiManager": CASHIER_CANVAS, "virtualCameraObject": CHECKOUT + "DeskVirtualCamera",
         "exitPoint": CHECKOUT + "ExitPoint", "cashCheckoutManager": DESK, "cardCheckoutManager": DESK,
         "cashierMarketManager": DESK, "messageBubbleList": BUBBLE_PATH},
        dict({"type": "CashCheckoutManager", "cashSpawnPoint": CHECKOUT + "CashSpawnPoint",
              "deskPoint": CHECKOUT + "DeskPoint", "additionalPaymentValues": ADDITIONAL_PAYMENTS},
             **{k: k[0].upper() + k[1:] for k in ["cash1", "cash5", "cash10", "cash20", "cash50", "cent1", "cent5",
                                                   "cent10", "cent25", "cent50"]}),
        {"type": "CardCheckoutManager", "inputText": CASHIER_CANVAS + "/Overlay/CardPanel/Display/Text"},
        {"type": "CashierMarketManager", "cashierGameplayManager": DESK, "cashierTrayShelf": "CheckoutTray/TrayShelf",
         "marketBagVisualTransform": CHECKOUT + "MarketBagVisualTransform"},
    ]


def counter_bag():
    """The paper bag on the counter the scanned goods fly into (shown while a shopper pays)."""
    return node("MarketBagVisualTransform", pos=[-1.05, 0.95, -0.05], active=False, comps=[
        box([0.2, 0.24, 0.12], "#d2a86c", [0, 0.12, 0], roughness=0.95),
        box([0.202, 0.04, 0.122], "#c99a5b", [0, 0.22, 0], roughness=0.95),
        box([0.015, 0.09, 0.015], "#8a5a33", [0.05, 0.285, 0]), box([0.015, 0.09, 0.015], "#8a5a33", [-0.05, 0.285, 0]),
        box([0.115, 0.015, 0.015], "#8a5a33", [0, 0.33, 0])])


def checkout():
    dx, dz = CHECKOUT_X, CHECKOUT_Z
    rx, ry, rz = dx + 0.7, 0.95, dz - 0.05
    # The register is turned a little toward the cashier's eye so its screen reads from the desk.
    turn = 12
    sx, sz = -0.137 * math.sin(math.radians(turn)), -0.137 * math.cos(math.radians(turn))
    return node("Checkout", children=[
        inst("CheckoutCounter", "CheckoutDesk", pos=[dx, 0, dz],
             sets=[{"path": "CashierDesk", "type": "CashierDesk", "cashierGameplayManager": DESK}]),
        inst("CashRegister", "CashRegister", pos=[rx, ry, rz], rot=[0, turn, 0]),
        # On the register's screen, facing the cashier.
        register_screen("Store/Checkout/RegisterScreen", [round(rx + sx, 4), ry + 0.3, round(rz + sz, 4)],
                        [-15, turn, 0]),
        inst("CardReader", "CardReader", pos=[dx + 0.1, 0.95, dz - 0.05]),
        node("CashierSpot", pos=[dx, 0, dz], comps=checkout_managers(), children=[
            checkout_line(dx, dz),
            node("InteractPoint", pos=[0, 0, -0.95]),
            node("ExitPoint", pos=[-1.9, 0, -0.75]),
            node("CashSpawnPoint", pos=[0.35, 1.02, 0.1]),
            node("DeskPoint", pos=[0.3, 0.955, -0.12]),
            counter_bag(),
            # The desk camera: the counter in the lower half, the customer above it; wider on an
            # upright screen so the tray and the register both stay in view.
            node("DeskVirtualCamera", pos=[0.08, 1.75, -1.05], rot=[26, 0, 0], active=False, comps=[
                {"type": "VirtualCamera", "priority": 30, "fieldOfView": 55, "blendTime": 0.6},
                {"type": "OrientationFieldOfView", "landscape": 55, "portrait": 86}]),
        ]),
        node("ServiceSpot", pos=[dx - 1.6, 0, dz + 0.2], comps=[
            {"type": "ServiceSpot", "serviceLine": "Store/Checkout/ServiceSpot/ServiceLine"}], children=[
            node("ServiceLine", pos=[0, 0, 1.0], rot=[0, 180, 0], comps=[
                {"type": "CharacterLine", "maxCharacterCountInLine": 3, "offsetBetweenCharacters": 1.2}])]),
        # a tidy back shelf with spare boxes behind the cashier
        node("BackShelf", pos=[dx + 0.2, 0, -4.68], layer="Furniture", comps=[
            box([1.8, 0.04, 0.36], WOOD, [0, 1.5, 0]), box([1.8, 0.04, 0.36], WOOD, [0, 1.95, 0]),
            box([0.05, 0.5, 0.36], WOOD_DARK, [-0.88, 1.73, 0]), box([0.05, 0.5, 0.36], WOOD_DARK, [0.88, 1.73, 0]),
            box([0.4, 0.28, 0.3], "#c99a5b", [-0.55, 1.66, 0]), box([0.36, 0.24, 0.3], "#d2a86c", [-0.1, 1.64, 0]),
            box([0.26, 0.22, 0.26], "#7cc6f2", [0.3, 1.63, 0]), box([0.2, 0.3, 0.2], "#8fd67a", [0.62, 1.67, 0]),
            cyl(0.12, 0.11, "#ffffff", [-0.6, 2.03, 0]), cyl(0.12, 0.11, "#ffffff", [-0.45, 2.03, 0]),
            cyl(0.12, 0.11, "#f59ac0", [-0.3, 2.03, 0]), rbox([0.3, 0.25, 0.1], "#ffd25e", [0.45, 2.1, 0.05]),
        ]),
    ])


def checkout_tray():
    """The checkout tray stands on the counter but outside the store's tree: like a basket it is a
    shelf of no level, in no registry of the shop's shelves (what lies on it is never stock)."""
    return inst("CheckoutTray", "CheckoutTray", pos=[CHECKOUT_X - 0.52, 0.95, CHECKOUT_Z + 0.02])


def laptop_corner():
    return node("LaptopCorner", children=[
        inst("LaptopDesk", "LaptopDesk", pos=[6.55, 0, 3.55], rot=[0, 90, 0]),
        inst("Stool", "Stool", pos=[5.85, 0, 3.55]),
        node("LaptopStandPoint", pos=[5.9, 0, 3.55], rot=[0, 90, 0]),
    ])


WALL_IN_X_BACK = -2.75 + WALL_T / 2 + 0.01   # inner face of the back wall
WALL_IN_Z_LEFT = 5.0 - WALL_T / 2 - 0.01     # inner face of the left wall


def initial_furniture():
    pieces = [
        # The shelf units' lines run 3 m straight out into the shop, clear of the cabin's queue.
        ("ShelfUnitPaper", "RollShelf", [3.5, 0, WALL_IN_Z_LEFT - 0.26], 180),
        ("ShelfUnitSoap", "SoapShelf", [1.5, 0, WALL_IN_Z_LEFT - 0.26], 180),
        ("CabinClassic", "Cabin", [WALL_IN_X_BACK + 0.81, 0, 3.2], 90),
        ("SinkClassic", "Sink", [WALL_IN_X_BACK + 0.26, 0, -0.7], 90),
        ("TrashCan", "TrashCan", [6.7, 0, 1.75], 0),
    ]
    return node("InitialFurniture", children=[inst(t, n, pos=p, rot=[0, y, 0]) for t, n, p, y in pieces]), \
        ["Store/InitialFurniture/" + n for _, n, _, _ in pieces]


def poster(name, pos, yaw, title, colour, sub):
    return node(name, pos=pos, rot=[0, yaw, 0], comps=[
        rbox([0.9, 1.2, 0.03], "#ffffff", radius=0.02),
        box([0.8, 1.1, 0.035], colour)], children=[
        node("Title", pos=[0, 0.32, -0.03], comps=[text(title, 0.15 if len(title) <= 9 else 0.1, "#ffffff")]),
        node("Sub", pos=[0, -0.38, -0.03], comps=[text(sub, 0.07, "#ffffff")]),
        node("Art", pos=[0, -0.02, -0.03], comps=[
            mesh("cylinder", [0.34, 0.3, 0.34], "#ffffff", rotation=[0, 0, 90]),
            mesh("cylinder", [0.12, 0.31, 0.12], "#c99a5b", rotation=[0, 0, 90])] if "roll" in sub.lower() else [
            sphere(0.24, "#ffffffc0", [-0.1, 0, 0]), sphere(0.14, "#ffffffc0", [0.14, 0.1, 0]),
            sphere(0.09, "#ffffffc0", [0.12, -0.12, 0])]),
    ])


def hanging_sign(name, pos, yaw, label, colour):
    """A two-sided board on rods from the ceiling; local z is its facing direction."""
    top = WALL_H - pos[1]
    return node(name, pos=pos, rot=[0, yaw, 0], comps=[
        rbox([1.5, 0.36, 0.04], colour, radius=0.05),
        box([0.02, top, 0.02], CHROME, [-0.6, top / 2, 0]), box([0.02, top, 0.02], CHROME, [0.6, top / 2, 0])],
        children=[node("Front", pos=[0, 0, 0.025], rot=[0, 180, 0], comps=[text(label, 0.2, "#ffffff")]),
                  node("Back", pos=[0, 0, -0.025], comps=[text(label, 0.2, "#ffffff")])])


def indoor_plant(name, pos):
    return node(name, pos=pos, layer="Furniture", comps=[
        cyl(0.42, 0.42, "#ffffff", [0, 0.21, 0]), cyl(0.46, 0.05, MINT, [0, 0.42, 0]),
        sphere(0.6, "#5cb85c", [0, 0.8, 0]), sphere(0.45, "#4caf50", [0.15, 1.1, 0.1]),
        sphere(0.35, "#66bb6a", [-0.12, 1.25, -0.08]),
        collider([0.45, 0.5, 0.45], [0, 0.25, 0])])


def decor():
    right_in = -5.0 + WALL_T / 2 + 0.02
    back_in = WALL_IN_X_BACK + 0.01
    return node("Decor", children=[
        poster("PosterRolls", [1.6, 1.95, right_in + 0.02], 180, "Stay soft", "#7cc6f2", "Fresh rolls every day"),
        poster("PosterWash", [0.1, 1.95, right_in + 0.02], 180, "Wash up!", "#8fd67a", "Twenty seconds of bubbles"),
        node("WelcomeBanner", pos=[2.5, 2.72, WALL_IN_Z_LEFT - 0.01], rot=[0, 0, 0], comps=[
            rbox([3.6, 0.4, 0.03], SUNNY, radius=0.04)], children=[
            node("Text", pos=[0, 0, -0.025], comps=[text("Rolls  -  Soap  -  Smiles", 0.22, "#2f3b45")])]),
        node("Clock", pos=[back_in + 0.02, 2.25, 1.05], rot=[0, 90, 0], comps=[
            mesh("cylinder", [0.56, 0.04, 0.56], "#ffffff", rotation=[90, 0, 0]),
            mesh("torus", [0.6, 0.6, 0.6], CORAL, rotation=[90, 0, 0], radius=0.035),
            box([0.025, 0.2, 0.01], INK, [0, 0.08, 0.03]),
            box([0.15, 0.025, 0.01], INK, [0.06, 0, 0.03])]),
        poster("PosterFlush", [back_in + 0.02, 1.75, -2.85], 270, "Flush with pride", CORAL, "Clean cabins, happy town"),
        node("WindowDisplay", pos=[6.7, 0, -3.45], layer="Furniture", comps=[
            rbox([0.6, 0.5, 0.6], "#ffffff", [0, 0.25, 0], radius=0.03),
            box([0.62, 0.04, 0.62], MINT, [0, 0.51, 0])] + [
            cyl(0.11, 0.1, "#ffffff", [x, 0.53 + 0.05 + 0.1 * row, z]) for row, pts in enumerate([
                [(-0.12, -0.12), (0.0, -0.12), (0.12, -0.12), (-0.06, 0.0), (0.06, 0.0), (0.0, 0.12)],
                [(-0.06, -0.06), (0.06, -0.06), (0.0, 0.06)], [(0.0, 0.0)]]) for x, z in pts] + [
            collider([0.6, 0.55, 0.6], [0, 0.275, 0])]),
        hanging_sign("RestroomSign", [-0.9, 2.55, 2.0], 90, "Restrooms", TEAL),
        hanging_sign("CheckoutSign", [4.9, 2.55, -2.6], 0, "Pay here", CORAL),
        node("TowelDispenser", pos=[back_in + 0.08, 1.35, -1.55], comps=[
            rbox([0.14, 0.34, 0.3], "#ffffff", radius=0.03), box([0.15, 0.02, 0.2], "#9aa5ad", [0, -0.12, 0]),
            box([0.02, 0.08, 0.18], "#ffffff", [0.07, -0.17, 0])]),
        indoor_plant("CornerPlant", [6.6, 0, -1.75]),
        indoor_plant("BackPlant", [WALL_IN_X_BACK + 0.35, 0, 4.55]),
    ])


def points():
    dirt = [(1.0, 1.5), (3.0, 0.6), (4.5, 2.2), (2.2, -1.2), (0.0, -2.0), (-1.0, 0.8), (5.5, -1.2), (3.6, 3.0)]
    trash = [(1.6, 2.6), (4.0, -0.4), (-0.8, -1.6), (2.6, -2.4), (5.2, 1.2), (0.4, 2.0)]
    return node("Points", children=[
        node("PlayerSpawn", pos=[6.2, 0, -0.2], rot=[0, 270, 0]),
        node("PlayerStartPoint", pos=[6.2, 0, -0.2], rot=[0, 270, 0]),
        node("StoredPacksPoint", pos=[2.0, 0.3, 1.2]),
        node("TutorialStoredPacksPoint", pos=[2.0, 0.3, 1.2]),
        node("FurnitureStoredPacksPoint", pos=[2.2, 0.3, -1.0]),
        node("FurnitureTutorialSpawnPoint", pos=[2.2, 0.3, -1.0]),
        node("DirtPoints", children=[node("DirtPoint %d" % (i + 1), pos=[x, 0.01, z]) for i, (x, z) in enumerate(dirt)]),
        node("TrashPoints", children=[node("TrashPoint %d" % (i + 1), pos=[x, 0.05, z]) for i, (x, z) in enumerate(trash)]),
    ])


def worker_stations():
    def station(name, pos, colour, label):
        return node(name, pos=pos, comps=[
            cyl(0.8, 0.03, colour, [0, 0.015, 0], castShadows=False),
            cyl(0.6, 0.032, "#ffffff", [0, 0.016, 0], castShadows=False)], children=[
            node("IdlePoint", pos=[0, 0, 0]),
            # Lying on the disc face up, its top towards the wall behind it: it reads the right
            # way round to someone walking up to it from the shop floor.
            node("Label", pos=[0, 0.034, 0], rot=[90, 180, 0], comps=[text(label, 0.12, INK)]),
        ])
    return node("WorkerStations", children=[
        station("CleanerStation", [-1.6, 0, -4.25], "#7cc6f2", "CLEANER"),
        station("ProductPlacerStation", [-0.3, 0, -4.25], "#8fd67a", "STOCKER"),
        station("CashierStation", [2.7, 0, -4.3], SUNNY, "CASHIER"),
    ])


def store():
    furn, furn_paths = initial_furniture()
    lc = {"type": "LevelController", "id": "Store", "furnitures": [], "initialFurniture": furn_paths,
          "openDoorInteractable": "Store/Entrance/OpenDoorInteractable", "leftDoor": "Store/Entrance/LeftDoor",
          "rightDoor": "Store/Entrance/RightDoor", "storeEnterPoint": "Store/Entrance/StoreEnterPoint"}
    # Seen only through gaps: plain ground with nothing to walk on (customers must not wander
    # behind the shop). None under the shop's first block, whose floor always hides it (ground
    # drawn there would only be paid for under every pixel of the floor): three strips round
    # it, reaching under its outer walls.
    centres = [cell_center(*c) for c in BASE_CELLS]
    bx0 = min(x for x, _ in centres) - CELL / 2 + WALL_T / 2
    bz0 = min(z for _, z in centres) - CELL / 2 + WALL_T / 2
    bz1 = max(z for _, z in centres) + CELL / 2 - WALL_T / 2
    back_lot = node("BackLot", comps=[
        block_mesh("#cfc8b8", -13, bx0, -0.32, -0.02, -15, 15, castShadows=False),
        block_mesh("#cfc8b8", bx0, FRONT_X - 0.1, -0.32, -0.02, bz1, 15, castShadows=False),
        block_mesh("#cfc8b8", bx0, FRONT_X - 0.1, -0.32, -0.02, -15, bz0, castShadows=False)])
    return node("Store", comps=[lc], children=[
        static(expands_manager()), entrance(), checkout(), laptop_corner(), furn, static(decor()), points(),
        static(worker_stations()), static(back_lot)])


# ---- the street --------------------------------------------------------------------------------

SIDEWALK = "#d9d4ca"
KERB = "#b3ada3"
ROAD = "#5d636d"
NEAR_WALK = (FRONT_X + WALL_T / 2, 12.0)
ROAD_X = (12.25, 19.75)
FAR_WALK = (20.0, 23.5)


def street_strip(name, z0, z1, with_marks=True):
    ms = [
        block_mesh(SIDEWALK, NEAR_WALK[0], NEAR_WALK[1], -0.3, 0, z0, z1, roughness=0.9),
        block_mesh(KERB, NEAR_WALK[1], ROAD_X[0], -0.3, 0.02, z0, z1),
        block_mesh(ROAD, ROAD_X[0], ROAD_X[1], -0.45, -0.15, z0, z1, roughness=0.95),
        block_mesh(KERB, ROAD_X[1], FAR_WALK[0], -0.3, 0.02, z0, z1),
        block_mesh(SIDEWALK, FAR_WALK[0], FAR_WALK[1], -0.3, 0, z0, z1, roughness=0.9),
    ]
    if with_marks:
        z = z0 + 1.0
        while z + 2 <= z1:
            ms.append(block_mesh("#f5f5f0", 15.93, 16.07, -0.15, -0.143, z, z + 2.0, castShadows=False))
            z += 4.0
        # paving joints on both sidewalks
        z = math.ceil(z0 / 2.0) * 2.0
        while z <= z1:
            ms.append(block_mesh("#c4beb3", NEAR_WALK[0], NEAR_WALK[1], 0, 0.004, z - 0.02, z + 0.02,
                                 castShadows=False))
            ms.append(block_mesh("#c4beb3", FAR_WALK[0], FAR_WALK[1], 0, 0.004, z - 0.02, z + 0.02,
                                 castShadows=False))
            z += 2.0
    cols = [block_collider(NEAR_WALK[0], NEAR_WALK[1], -0.3, 0, z0, z1),
            block_collider(NEAR_WALK[1], ROAD_X[0], -0.3, 0.02, z0, z1),
            block_collider(ROAD_X[0], ROAD_X[1], -0.45, -0.15, z0, z1),
            block_collider(ROAD_X[1], FAR_WALK[0], -0.3, 0.02, z0, z1),
            block_collider(FAR_WALK[0], FAR_WALK[1], -0.3, 0, z0, z1)]
    return node(name, layer="Ground", comps=ms + cols)


def crossing():
    ms = []
    x = ROAD_X[0] + 0.35
    while x + 0.5 <= ROAD_X[1] - 0.2:
        ms.append(block_mesh("#f5f5f0", x, x + 0.5, -0.15, -0.142, 6.0, 8.8, castShadows=False))
        x += 1.0
    return node("Crossing", comps=ms)


WINDOW_BLUE = "#9fd5ec"


def building(name, x0, x1, z0, z1, height, colour, street_face, sign=None, sign_colour=INK, awning=None,
             floors=2, roof="#8d6e63", passage=None, bay=2.1, clip=15.0, detail=True, gate=None):
    """A neighbouring building seen from the street. street_face: the x of the face towards
    the street (x0 or x1). passage (z_a, z_b): a covered way through the ground floor instead of
    the shop window and door. gate (z_a, z_b, height): a dark road gate through the ground floor
    (only with a passage). bay: the spacing of the upper windows. clip: the cornice's overhang
    stops at |z| = clip (the shop's block keeps within |z| 15; the street's ends lie beyond).
    detail False: plain panes for the upper windows, no sills or bars (a third of the meshes, for
    the houses far down the street)."""
    lo, hi = z0 - 0.05, z1 + 0.05
    if clip is not None:
        lo, hi = max(lo, -clip), min(hi, clip)
    ms = [block_mesh(colour, x0, x1, 0, height, z0, z1, roughness=0.85),
          block_mesh("#ffffff", x0 - 0.05, x1 + 0.05, height, height + 0.18, lo, hi),
          block_mesh(roof, x0 + 0.2, x1 - 0.2, height + 0.18, height + 0.3, z0 + 0.2, z1 - 0.2)]
    out = 1 if street_face == x1 else -1
    fx = street_face
    width = z1 - z0

    def on_face(z_a, z_b, y_a, y_b, col, depth=0.06, **kw):
        a, b = (fx, fx + depth * out) if out > 0 else (fx - depth, fx)
        ms.append(block_mesh(col, a, b, y_a, y_b, z_a, z_b, **kw))

    if passage:
        # ground floor: a dark covered way with a light frame, where the street's people come from
        pa, pb = passage
        on_face(pa - 0.25, pb + 0.25, 0, 3.25, "#fffaf0", 0.05)
        on_face(pa, pb, 0, 3.0, "#3a3f47", 0.07)
        on_face(pa + 0.3, pb - 0.3, 2.55, 2.7, "#f6c453", 0.08, emissive="#f6c45380")
        openings = [(pa, pb)]
        if gate:
            ga, gb, gh = gate
            on_face(ga - 0.3, gb + 0.3, 0, gh + 0.3, "#fffaf0", 0.05)
            on_face(ga, gb, 0, gh, "#2e3238", 0.07)
            openings.append((ga, gb))
        # ground-floor windows along the rest of the front
        zc = z0 + bay / 2
        while zc + 0.8 < z1:
            if all(zc + 1.0 < a - 0.3 or zc - 1.0 > b + 0.3 for a, b in openings):
                on_face(zc - 0.75, zc + 0.75, 0.8, 2.4, WINDOW_BLUE, 0.05, roughness=0.1)
            zc += bay
    else:
        # ground floor: shop window and door
        on_face(z0 + 0.5, z1 - 0.5, 0, 0.45, "#ffffff", 0.08)
        dz = z0 + width * 0.72
        on_face(z0 + 0.7, dz - 0.4, 0.6, 2.6, WINDOW_BLUE, 0.05, roughness=0.1)
        on_face(dz, dz + 1.1, 0, 2.3, "#6d4c41", 0.05)
        on_face(dz + 0.9, dz + 0.98, 1.0, 1.2, SUNNY, 0.07)
    # upper floors: windows with sills
    n = max(2, int(width // bay))
    step = width / n
    for f in range(1, floors + 1):
        y = 3.4 + (f - 1) * 2.9
        if y + 1.5 > height - 0.3:
            break
        for i in range(n):
            zc = z0 + step * (i + 0.5)
            on_face(zc - 0.5, zc + 0.5, y, y + 1.45, WINDOW_BLUE, 0.04, roughness=0.1)
            if detail:
                on_face(zc - 0.58, zc + 0.58, y - 0.1, y, "#ffffff", 0.12)
                on_face(zc - 0.04, zc + 0.04, y, y + 1.45, "#ffffff", 0.05)
    if awning:
        # Just over the ground-floor window (its top at 2.6 m), well under the name board: seen
        # from across the street the awning never covers the name.
        lip = fx + 0.88 * out
        ms.append(block_mesh(awning, min(fx, fx + 0.9 * out), max(fx, fx + 0.9 * out), 2.62, 2.7, z0 + 0.5, z1 - 0.5))
        ms.append(block_mesh(awning, lip - 0.02, lip + 0.02, 2.45, 2.7, z0 + 0.5, z1 - 0.5))
    kids = []
    if sign:
        # The name on a board of its own between the awning and the first-floor sills.
        board = min(width - 1.2, 0.26 * len(sign) + 0.8)
        zc = (z0 + z1) / 2
        on_face(zc - board / 2, zc + board / 2, 2.84, 3.26, "#2f3b45" if sign_colour == "#ffffff" else "#fffaf0", 0.05)
        kids.append(node("Sign", pos=[fx + 0.06 * out, 3.05, zc], rot=[0, 270 if out > 0 else 90, 0],
                         comps=[text(sign, 0.3, sign_colour)]))
    cols = [block_collider(x0, x1, 0, height, z0, z1)]
    return node(name, layer="Wall", comps=ms + cols, children=kids)


def end_house(name, side, colour, sign):
    """The long house across the street's end on the +z (side 1) or -z (side -1) side: its face on
    z = side x STREET_END, towards the shop, from the near row's back to the far row's back, with a
    covered way over the near pavement (where the street ends' people come and go)."""
    depth = 9.0
    x_a, x_b = 2.25, 30.0
    pa, pb = 8.6, 11.6
    # Built facing +x in its own frame (face on x = 0, local z = world x, or -world x on the -z
    # side), then turned to face the shop.
    if side > 0:
        z_lo, z_hi, passage, yaw = x_a, x_b, (pa, pb), 90
    else:
        z_lo, z_hi, passage, yaw = -x_b, -x_a, (-pb, -pa), 270
    # The road runs on through a gate in the house (the delivery van comes and goes there).
    gate = (ROAD_X[0], ROAD_X[1], 3.6) if side > 0 else (-ROAD_X[1], -ROAD_X[0], 3.6)
    house = building(name, -depth, 0, z_lo, z_hi, 11.5, colour, 0, sign, "#ffffff", floors=3, passage=passage,
                     bay=3.2, clip=None, detail=False, gate=gate)
    return node(name + "Place", pos=[0, 0, side * STREET_END], rot=[0, yaw, 0], children=[house])


def street():
    lamps = [("LampNear1", [11.75, 0, -11.0], 270), ("LampNear2", [11.75, 0, 3.6], 270),
             ("LampNear3", [11.75, 0, 12.5], 270), ("LampFar1", [20.25, 0, -5.0], 90),
             ("LampFar2", [20.25, 0, 9.0], 90)]
    trees = [("TreeNear1", [11.3, 0, -8.2]), ("TreeNear2", [11.3, 0, 8.0]), ("TreeFar1", [21.2, 0, -12.0]),
             ("TreeFar2", [21.2, 0, 2.2]), ("TreeFar3", [21.2, 0, 12.5])]
    props = [inst("StreetLamp", n, pos=p, rot=[0, y, 0]) for n, p, y in lamps]
    props += [inst("StreetTree", n, pos=p) for n, p in trees]
    props += [
        inst("StreetBench", "BenchNear", pos=[11.35, 0, 10.6], rot=[0, 270, 0]),
        inst("StreetBench", "BenchFar", pos=[20.65, 0, -8.6], rot=[0, 90, 0]),
        inst("FlowerPlanter", "PlanterLeft", pos=[7.72, 0, 3.0], rot=[0, 90, 0]),
        inst("FlowerPlanter", "PlanterRight", pos=[7.72, 0, -3.0], rot=[0, 90, 0]),
        inst("SandwichBoard", "SandwichBoard", pos=[9.7, 0, 2.4], rot=[0, 90, 0]),
        inst("Hydrant", "Hydrant", pos=[11.6, 0, -13.6]),
        inst("StreetBin", "StreetBin", pos=[11.6, 0, 6.3]),
        inst("StreetBin", "StreetBinFar", pos=[20.5, 0, 5.0]),
    ]
    near_x0, near_x1 = 2.25, FRONT_X + WALL_T / 2
    far_x0, far_x1 = FAR_WALK[1], 30.0
    buildings = [
        building("PagePotShop", near_x0, near_x1, 5.15, 10.4, 6.4, "#ffd6a5", near_x1, "Page & Pot", "#7b4b2a",
                 awning="#5cb85c"),
        building("NearHouseLeft", near_x0, near_x1, 10.4, 15.0, 8.8, "#f4a6a6", near_x1, floors=2),
        building("SunnyLaundry", near_x0, near_x1, -10.4, -5.15, 6.0, "#a0c4ff", near_x1, "Sunny Laundry",
                 "#ffffff", awning="#ffd25e"),
        building("NearHouseRight", near_x0, near_x1, -15.0, -10.4, 9.2, "#caffbf", near_x1, floors=2),
        building("FarCafe", far_x0, far_x1, -15.0, -9.0, 7.2, "#ffadad", far_x0, "Cosy Bean", "#ffffff",
                 awning="#2f7f76"),
        building("FarFlats1", far_x0, far_x1, -9.0, -3.3, 9.6, "#bdb2ff", far_x0, floors=2),
        building("FarBakery", far_x0, far_x1, -3.3, 2.7, 6.6, "#fdffb6", far_x0, "Crumb & Co", "#8a5a33",
                 awning="#ff8a6b"),
        building("FarFlats2", far_x0, far_x1, 2.7, 8.7, 8.4, "#9bf6ff", far_x0, floors=2),
        building("FarFlorist", far_x0, far_x1, 8.7, 15.0, 7.0, "#ffc6ff", far_x0, "Petal Post", "#6a1b9a",
                 awning="#5cb85c"),
    ]
    # The street's two ends: the rows of houses go on past the shop's block, and across each end a
    # long house closes the view (its covered way is where the people at the street's ends appear).
    end_buildings = [
        building("NearRowLeft1", near_x0, near_x1, 15.0, 24.8, 7.6, "#b5e48c", near_x1, "Toy Box", "#1d3557",
                 awning="#e63946", clip=None, detail=False),
        building("NearRowLeft2", near_x0, near_x1, 24.8, STREET_END, 9.4, "#ffe5b4", near_x1, floors=2, clip=None, detail=False),
        building("NearRowRight1", near_x0, near_x1, -24.8, -15.0, 8.0, "#ffc8dd", near_x1, "Bubble Tea", "#6a1b9a",
                 awning="#7cc6f2", clip=None, detail=False),
        building("NearRowRight2", near_x0, near_x1, -STREET_END, -24.8, 9.0, "#cdb4db", near_x1, floors=2, clip=None, detail=False),
        building("FarRowLeft1", far_x0, far_x1, 15.0, 24.8, 8.8, "#a2d2ff", far_x0, floors=2, clip=None, detail=False),
        building("FarRowLeft2", far_x0, far_x1, 24.8, STREET_END, 7.4, "#f7d6e0", far_x0, "Ink & Quill", "#5a189a",
                 awning="#2a9d8f", clip=None, detail=False),
        building("FarRowRight1", far_x0, far_x1, -24.8, -15.0, 7.2, "#fde2e4", far_x0, "Green Grocer", "#2d6a4f",
                 awning="#52b788", clip=None, detail=False),
        building("FarRowRight2", far_x0, far_x1, -STREET_END, -24.8, 9.8, "#bde0fe", far_x0, floors=2, clip=None, detail=False),
        end_house("EndHouseLeft", 1, "#f4d35e", "Market Arcade"),
        end_house("EndHouseRight", -1, "#90caf9", "Station Arcade"),
    ]
    # The van waits inside the +z end house's road gate (it goes there when the level starts),
    # drives down the near lane, stops with its back doors by the delivery point and drives on
    # into the -z end house's gate. The boxes land between the shop front and the passers-by's
    # lane (x about 10.6), so nobody walking by kicks them down the street.
    delivery = node("Delivery", children=[
        inst("CargoVan", "CargoCar", pos=[13.6, -0.15, -10.2], rot=[0, 180, 0], sets=[
            {"type": "CargoCar", "arrivePoint": "Street/StreetEnds/VanArrive", "parkPoint": "Street/Delivery/VanPark",
             "leavePoint": "Street/StreetEnds/VanLeave"}]),
        node("VanPark", pos=[13.6, -0.15, -10.2], rot=[0, 180, 0]),
        node("PackageSpawnPoint", pos=[8.9, 2.2, -6.2]),
    ])
    ends = node("StreetEnds", children=[
        street_strip("StreetEndLeft", 15.0, STREET_END),
        street_strip("StreetEndRight", -STREET_END, -15.0),
        node("EndBuildings", children=end_buildings),
        node("VanArrive", pos=[13.6, -0.15, STREET_END + 8], rot=[0, 180, 0]),
        node("VanLeave", pos=[13.6, -0.15, -STREET_END - 8], rot=[0, 180, 0]),
    ])
    return node("Street", children=[
        static(street_strip("StreetMiddle", -15.0, 15.0)), static(crossing()),
        node("Props", children=props), static(node("Buildings", children=buildings)), delivery, static(ends)])


# ---- managers ----------------------------------------------------------------------------------

# The first view: from the far pavement at the shop front.
CAMERA = ([19.6, 2.3, -6.2], [7.2, 2.3, 0.4])


# ---- people ------------------------------------------------------------------------------------

LAPTOP_WINDOW = "UIManager/GamePlay/LaptopWindow"


def hud_canvas():
    """The in-game screen canvas. Complaint bubbles stack down from its top-right corner. Its
    group ignores the one above: on desktop the touch controls' panel is faded out, the
    bubbles are not."""
    return node("HUDCanvas", comps=[
        {"type": "RectTransform"},
        {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 10,
         "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5},
        {"type": "CanvasGroup", "alpha": 1, "interactable": False, "blocksRaycasts": False,
         "ignoreParentGroups": True}], children=[
        node("MessageBubbleInfoLabelsScrollViewObject", comps=[
            {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
             "anchoredPosition": [-28, -150], "sizeDelta": [520, 330]},
            {"type": "VerticalLayoutGroup", "spacing": 14, "childAlignment": "UpperRight",
             "childControlWidth": False, "childControlHeight": False,
             "childForceExpandWidth": False, "childForceExpandHeight": False}]),
    ])


def notice_canvas():
    """Notices for the player above the game (the saved game was damaged or cannot be kept):
    a panel at the top with its text and an OK button, hidden until there is something to say."""
    panel = node("SaveNotice", active=False, comps=[
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
         "anchoredPosition": [0, -30], "sizeDelta": [-80, 170]},
        {"type": "Image", "color": [0.07, 0.11, 0.15, 0.86], "cornerRadius": 24}], children=[
        node("Message", comps=[
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [36, 20],
             "offsetMax": [-220, -20]},
            {"type": "Text", "text": "", "fontSize": 32, "color": "#ffffff", "alignment": "MiddleLeft",
             "wrap": True, "autoSize": True, "minFontSize": 18, "maxFontSize": 32, "raycastTarget": False}]),
        node("OkButton", comps=[
            {"type": "RectTransform", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5],
             "anchoredPosition": [-30, 0], "sizeDelta": [160, 90]},
            {"type": "Image", "color": "#ffd84a", "cornerRadius": 20}, {"type": "Button"}], children=[
            node("Text", comps=[
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Text", "text": "OK", "fontSize": 38, "bold": True, "color": "#1b2a33",
                 "alignment": "MiddleCenter", "raycastTarget": False}])]),
    ])
    return node("NoticeCanvas", comps=[
        {"type": "RectTransform"},
        {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 30,
         "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5},
        {"type": "SaveNotice", "panel": "UIManager/GamePlay/NoticeCanvas/SaveNotice",
         "message": "UIManager/GamePlay/NoticeCanvas/SaveNotice/Message",
         "okButton": "UIManager/GamePlay/NoticeCanvas/SaveNotice/OkButton"}], children=[panel])


def message_bubbles():
    return node("MessageBubbleController", comps=[{
        "type": "MessageBubbleController",
        "messageBubbleInfoLabel": "MessageBubble",
        "Messages": [
            "Oh no, the roll holder is empty!",
            "Could someone bring toilet paper, please?",
            "No toilet in this cabin? Really?",
            "I waited so long... and there's no paper!",
            "A shop for toilets without a toilet? Hmm.",
        ],
        "SoapMessages": [
            "No soap at the sink! My poor hands...",
            "The soap dispenser is empty, please refill it!",
            "I'd love to wash my hands... with soap.",
            "Soap, please! Twenty seconds of bubbles!",
        ],
        "timeToGenerateMessageBubble": 10,
        "MessageBubbleParent": BUBBLE_PATH}])


def people_demo():
    # Off unless the run has the debug switch people-demo (flushmart --debug people-demo): a
    # crowd walks in from both street ends and queues in the shop, for looking at people.
    return node("PeopleDemo", comps=[{
        "type": "PeopleDemo", "debugSwitch": "people-demo", "customerTemplate": "Customer", "count": 12,
        "spawnEvery": 0.6, "line": "PeopleDemo/DemoLine",
        "spawnPoints": ["CustomersManager/LeftSpawnPoint", "CustomersManager/RightSpawnPoint"],
        "leavePoints": ["CustomersManager/LeftLeavePoint", "CustomersManager/RightLeavePoint"],
        "wanderCenter": "Store/Entrance/StoreEnterPoint", "viewCamera": "PeopleDemo/DemoView",
        "openDoors": "Store/Entrance/OpenDoorInteractable"}], children=[
        # Along the open middle of the shop, from the checkout's end of the floor towards the back.
        node("DemoLine", pos=[4.2, 0, -1.9], rot=[0, 90, 0], comps=[
            {"type": "CharacterLine", "maxCharacterCountInLine": 8, "offsetBetweenCharacters": 0.9}]),
        # Switched on with the demo; above every camera of the game.
        look_node("DemoView", [6.7, 1.75, 1.6], [1.2, 0.9, -2.2], comps=[
            {"type": "VirtualCamera", "enabled": False, "priority": 1000, "fieldOfView": 55, "blendTime": 0}]),
    ])


def look_node(name, pos, look, comps=None):
    d = [look[i] - pos[i] for i in range(3)]
    yaw = math.degrees(math.atan2(d[0], d[2])) % 360
    pitch = math.degrees(math.atan2(-d[1], math.hypot(d[0], d[2])))
    return node(name, pos=pos, rot=[pitch, yaw, 0], comps=comps)


def navigation():
    """The navigation mesh over the street, the entrance and the open shop floor. Built when the
    level starts, after the managers have put the saved furniture in place (this object comes
    last); the expansion grid builds it again when it opens a cell. It keeps people 0.35 m off
    solids: their 0.3 m bodies plus what the 0.1 m cells round off at corners."""
    return node("Navigation", comps=[{
        "type": "NavMeshSurface", "buildOnStart": True,
        "settings": {"agentRadius": 0.35, "agentHeight": 1.8, "agentClimb": 0.35, "agentSlopeDeg": 45,
                     "cellSize": 0.1, "cellHeight": 0.1}}])


def managers():
    cam_pos, look = CAMERA
    d = [look[i] - cam_pos[i] for i in range(3)]
    yaw = math.degrees(math.atan2(d[0], d[2])) % 360
    pitch = math.degrees(math.atan2(-d[1], math.hypot(d[0], d[2])))
    game_manager = node("GameManager", comps=[{
        "type": "GameManager",
        "NormalMat": "#eeeee6", "LowPriceMat": "#8cd973", "HighPriceMat": "#f27366",
        "NormalInside": "#ffffff", "LowPriceInside": "#ccffbf", "HighPriceInside": "#ffccc7",
        "player": None, "additionalVirtualCamera": "GameManager/CameraManager/AdditionalVirtualCamera",
        "expandsManager": "Store/ExpandsManager", "customersManager": "CustomersManager",
        "tutorialManager": "TutorialManager", "dayTimeManager": "DayTimeManager",
        "desktopMobileSwitchManager": "DesktopMobileSwitchManager"}], children=[
        # The laptop's cart lines come from here.
        node("ObjectPoolingManager", comps=[{"type": "ObjectPoolingManager", "poolObjects": [
            {"poolObject": "LaptopCartLine", "defaultSize": 10, "maxPoolSize": 100}]}]),
        node("CameraManager", comps=[{"type": "CameraManager"}], children=[
            node("Main Camera", pos=cam_pos, rot=[pitch, yaw, 0], tag="MainCamera", comps=[
                {"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.05, "farClipPlane": 250},
                {"type": "CameraBrain", "defaultBlendTime": 0.6}]),
            node("DefaultVirtualCamera"),
            # close-ups (desk, price tags) borrow this one
            node("AdditionalVirtualCamera", active=False, comps=[{"type": "VirtualCamera", "priority": 20}]),
        ]),
        node("TouchManager", comps=[{"type": "TouchManager"}]),
        node("AudioManager", comps=[{
            "type": "AudioManager", "checkoutAudio": "checkout", "pop": "pop", "bipAudio": "scanner_beep",
            "completeAudio": "complete", "interactAudio": "interact", "coinAudio": "coin",
            "keypadAudios": ["keypad_1", "keypad_2", "keypad_3", "keypad_4"],
            "cashAudios": ["cash_1", "cash_2", "cash_3"]}]),
        node("LevelExpManager", comps=[{"type": "LevelExpManager"}]),
        node("LevelManager", comps=[{"type": "LevelManager", "levels": []}]),
    ])
    spawn_z = 28.0
    passive_points = [node("PassiveSpawn %d" % (i + 1), pos=p) for i, p in enumerate(
        [[10.4, 0, -12.0], [10.8, 0, -6.0], [10.4, 0, 5.0], [10.8, 0, 11.5], [21.5, 0, -1.0]])]
    manager = {
        "type": "CustomersManager", "customerTemplates": [name for name, _ in SHOPPERS],
        "centerPoint": "CustomersManager/CenterPoint", "baseCustomerCallDelay": 25, "customerCallDelay": 0.75,
        "customerSpawnDelayMultiplierRangeByProductPrices": [0.75, 1.5],
        "leftSpawnPoint": "CustomersManager/LeftSpawnPoint", "rightSpawnPoint": "CustomersManager/RightSpawnPoint",
        "initialPassiveCustomerSpawnPoints": ["CustomersManager/InitialPassiveCustomerSpawnPoints/" + p["name"]
                                              for p in passive_points],
        "maxCustomerCount": 18,
        "customerMarketOrderDatas": ["catalog/CustomerOrders/Market_%02d" % (i + 1) for i in range(POOL_SIZE)],
        "customerInteractVisitOrderDatas": ["catalog/CustomerOrders/Visit_%02d" % (i + 1) for i in range(POOL_SIZE)]}
    apply_simulator_type([], manager)
    customers = node("CustomersManager", comps=[manager], children=[
        node("LeftSpawnPoint", pos=[10.6, 0, spawn_z], rot=[0, 180, 0]),
        node("RightSpawnPoint", pos=[10.6, 0, -spawn_z]),
        node("LeftLeavePoint", pos=[10.9, 0, spawn_z]),
        node("RightLeavePoint", pos=[10.9, 0, -spawn_z]),
        node("CenterPoint", pos=[10.5, 0, 0.0]),
        node("InitialPassiveCustomerSpawnPoints", children=passive_points),
        node("Customers"),
    ])
    # The player's ambient setting warms this light (AmbientEffect); its tints are in the code.
    lighting = node("Lighting", comps=[{"type": "AmbientEffect", "renderSettings": "Lighting/RenderSettings",
                                        "sun": "Lighting/Sun"}], children=[
        node("Sun", rot=[48, 302, 0], comps=[{"type": "Light", "color": "#ffedd2", "intensity": 1.0,
                                              "shadows": True}]),
        node("RenderSettings", comps=[{"type": "RenderSettings", "ambient": "#b3b5bb", "skyTop": "#64aef2",
                                       "skyHorizon": "#d8efff", "ground": "#cdbda2", "fogStart": 70,
                                       "fogEnd": 230, "shadowRadius": 16, "shadowCenter": [8, 0, 0],
                                       "exposure": 1.0}]),
    ])
    ui = node("UIManager", comps=[{"type": "UIManager", "mainMenu": "UIManager/MainMenu",
                                   "gamePlay": "UIManager/GamePlay", "levelEnd": "UIManager/LevelEnd",
                                   "LaptopUIManager": LAPTOP_WINDOW,
                                   "ProductsPackUIManager": "UIManager/GamePlay/InteractionHUD",
                                   "MessageBubbleInfoLabelsScrollViewObject": BUBBLE_PATH}],
              children=[node("MainMenu", active=False),
                        node("GamePlay", children=[hud_canvas(), inst("InteractionHUD"),
                                                   inst("LaptopWindow"), cashier_canvas(CASHIER_CANVAS, DESK),
                                                   notice_canvas()]),
                        node("LevelEnd", active=False)])
    # Orders: the first three wait 10, 20 and 30 s, then 45, 60 and 90 s in turn; the boxes drop
    # at the kerb outside the shop, by the van's back doors.
    order_manager = node("LaptopOrderManager", comps=[{
        "type": "LaptopOrderManager", "uiManager": LAPTOP_WINDOW + "/HudOrders/OrderList",
        "orderDurationsByOrderNo": [10, 20, 30], "orderDurationsInLoop": [45, 60, 90],
        "packageSpawnPoint": "Street/Delivery/PackageSpawnPoint", "levelExpGainPerOrder": 3,
        "cargoCar": "Street/Delivery/CargoCar"}])
    # Managers whose components come later: named objects so they can be filled in place.
    # Packs put back after a restart where they lay; older saves without a place: by the counter.
    pack_save = node("PackSaveManager", comps=[{
        "type": "PackSaveManager", "StoredPacksPoint": "Store/Points/StoredPacksPoint",
        "TutorialStoredPacksPoint": "Store/Points/TutorialStoredPacksPoint"}])
    later = [node(n) for n in [
        "FurniturePackSaveManager",
        "DirtGenerator", "TrashGenerator", "QuestsManager",
        "RewardedsRemoteConfigChecker", "ShopNameEditUIManager", "DesktopPlayerKeyAdapters", "Workers"]]
    return [
        node("GlobalCatalogManager", comps=[{"type": "GlobalCatalogManager"}]),
        ui,
        lighting,
        game_manager,
        node("DesktopMobileSwitchManager", comps=[{"type": "DesktopMobileSwitchManager", "isMobile": False}]),
        node("DayTimeManager", comps=[{"type": "DayTimeManager"}]),
        node("DayEndManager", comps=[{"type": "DayEndManager"}]),
        customers,
        node("TutorialManager", comps=[{"type": "TutorialManager", "skip": False}]),
        node("GlobalBehaviourManager", comps=[{"type": "GlobalBehaviourManager"}]),
        message_bubbles(),
        people_demo(),
        # Off unless the run has the debug switch checkout-demo: shoppers with goods keep queueing
        # at the desk, for serving by hand.
        node("CheckoutDemo", comps=[{"type": "CheckoutDemo", "debugSwitch": "checkout-demo",
                                     "customerTemplates": [name for name, _ in SHOPPERS],
                                     "spawnPoint": "Store/Entrance/StoreEnterPoint",
                                     "leavePoint": "CustomersManager/RightLeavePoint"}]),
        pack_save,
        order_manager,
    ] + later


def main():
    global CAMERA
    import argparse
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--camera", nargs=6, type=float, metavar=("X", "Y", "Z", "LX", "LY", "LZ"),
                    help="look from X Y Z at LX LY LZ instead (for previews)")
    ap.add_argument("--out", default="levels/Game Scene.json", help="path under content/ or absolute")
    args = ap.parse_args()
    if args.camera:
        CAMERA = (args.camera[:3], args.camera[3:])
    assert len(set(ALL_CELLS)) == len(ALL_CELLS)
    assert FURN  # the catalog module loaded
    objects = managers() + [store(), checkout_tray(), street(), navigation()]
    write_json(args.out, {"objects": objects})


if __name__ == "__main__":
    main()
