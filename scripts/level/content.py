"""Shared helpers for the content generators: node and component builders, the palette and
the catalog's names, so templates, records and the level agree on every path.

Standard library only. Every generator writes pretty JSON with a trailing newline so diffs
stay readable.
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONTENT = os.path.join(ROOT, "content")


def write_json(rel_path, doc):
    path = os.path.join(CONTENT, rel_path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def r3(v):
    """Rounds a vector for tidy files."""
    return [round(float(x), 4) for x in v]


# ---- nodes -------------------------------------------------------------------------------

def node(name, pos=None, rot=None, scale=None, comps=None, children=None, tag=None, layer=None,
         active=None):
    n = {"name": name}
    if active is not None:
        n["active"] = active
    if tag:
        n["tag"] = tag
    if layer:
        n["layer"] = layer
    if pos is not None:
        n["position"] = r3(pos)
    if rot is not None:
        n["rotation"] = r3(rot)
    if scale is not None:
        n["scale"] = scale if isinstance(scale, (int, float)) else r3(scale)
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def static(n):
    """Marks the MeshRenderers of a tree (not those of template copies in it) as level geometry
    that stays put: the renderer draws them merged. Returns the tree."""
    for c in n.get("components", []):
        if c.get("type") == "MeshRenderer":
            c["static"] = True
    for ch in n.get("children", []):
        if "template" not in ch:
            static(ch)
    return n


def inst(template, name=None, pos=None, rot=None, active=None, sets=None):
    """A copy of a template placed in a tree."""
    n = {"template": template}
    if name:
        n["name"] = name
    if active is not None:
        n["active"] = active
    if pos is not None:
        n["position"] = r3(pos)
    if rot is not None:
        n["rotation"] = r3(rot)
    if sets:
        n["set"] = sets
    return n


def mesh(shape, size, color, center=None, rotation=None, **kw):
    """A MeshRenderer. Extra keys: radius, segments, emissive, roughness, transparent, unlit,
    castShadows, doubleSided."""
    c = {"type": "MeshRenderer", "shape": shape, "size": r3(size), "color": color}
    if center is not None and any(abs(x) > 1e-9 for x in center):
        c["center"] = r3(center)
    if rotation is not None and any(abs(x) > 1e-9 for x in rotation):
        c["rotation"] = r3(rotation)
    c.update(kw)
    return c


def box(size, color, center=None, **kw):
    return mesh("box", size, color, center, **kw)


def rbox(size, color, center=None, radius=0.03, **kw):
    return mesh("roundedBox", size, color, center, radius=radius, **kw)


def cyl(diameter, height, color, center=None, **kw):
    return mesh("cylinder", [diameter, height, diameter], color, center, **kw)


def sphere(diameter, color, center=None, **kw):
    return mesh("sphere", [diameter, diameter, diameter], color, center, **kw)


def collider(size, center=None, trigger=False):
    c = {"type": "BoxCollider", "size": r3(size)}
    if center is not None and any(abs(x) > 1e-9 for x in center):
        c["center"] = r3(center)
    if trigger:
        c["isTrigger"] = True
    return c


def text(s, height, color, align=1):
    return {"type": "TextMesh", "text": s, "height": height, "color": color, "align": align}


def slab(x0, x1, y0, y1, z0, z1):
    """Centre and size of an axis-aligned block given by its extents."""
    return [(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2], [x1 - x0, y1 - y0, z1 - z0]


def block_mesh(color, x0, x1, y0, y1, z0, z1, shape="box", **kw):
    c, s = slab(x0, x1, y0, y1, z0, z1)
    return mesh(shape, s, color, c, **kw)


def block_collider(x0, x1, y0, y1, z0, z1, trigger=False):
    c, s = slab(x0, x1, y0, y1, z0, z1)
    return collider(s, c, trigger)


# ---- palette -----------------------------------------------------------------------------

CARDBOARD = "#c99a5b"
CARDBOARD_DARK = "#a87a40"
TAPE = "#e3c58f"
PAPER_WHITE = "#f7f5ef"
ROLL_CORE = "#b88a55"
CHROME = "#c9d1d6"
PORCELAIN = "#f4f6f7"
GLASS = "#bfe3f2b0"
WOOD = "#c8955d"
WOOD_DARK = "#8a5a33"
MINT = "#9ed9c5"
TEAL = "#3fa39a"
CORAL = "#ff8a6b"
SUNNY = "#ffd25e"
CREAM = "#f6efe1"
INK = "#2e3440"


# ---- catalog names -----------------------------------------------------------------------

def rec(folder, name):
    return "catalog/%s/%s" % (folder, name)


PROP = {k: rec("UnlockablePropertyDatas", v) for k, v in {
    "soft": "01_SoftTouchPaper",
    "basics": "02_ShopBasics",
    "citrus": "03_CitrusFoamSoap",
    "deluxe": "04_DeluxeCabin",
    "bamboo": "05_BambooCloudPaper",
    "marble": "06_MarbleSink",
    "lavender": "07_LavenderCreamSoap",
    "decor": "08_ShowroomDecor",
}.items()}

EXPAND = {k: rec("ExpandDatas", v) for k, v in {
    "hall": "01_SideHall",
    "back": "02_BackRoom",
}.items()}

# Goods sold from shelves. pack: units per box; band: label colour of the roll or the soap.
PRODUCTS = [
    dict(file="01_EverydayRoll", ID="paper_everyday", Type=0, name="Everyday Roll", compare="Everyday Roll",
         buy=1.0, sell=2.0, pack=12, level=0, expand=0, prop="basics", band="#7cc6f2",
         desc="Two soft layers for every day of the week. Twelve rolls to a box.", kind="roll"),
    dict(file="02_MeadowSoap", ID="soap_meadow", Type=2, name="Meadow Hand Soap", compare="Meadow Hand Soap",
         buy=1.5, sell=3.0, pack=4, level=0, expand=0, prop="basics", band="#8fd67a",
         desc="A fresh green soap that smells like cut grass after rain. Four bottles a box.", kind="soap"),
    dict(file="03_SoftTouchRoll", ID="paper_soft_touch", Type=0, name="Soft Touch Roll", compare="Soft Touch Roll",
         buy=1.6, sell=3.4, pack=12, level=1, expand=0, prop="soft", band="#f59ac0",
         desc="Three cushioned layers, quilted like a cloud. Customers notice.", kind="roll"),
    dict(file="04_CitrusFoam", ID="soap_citrus_foam", Type=2, name="Citrus Foam Soap", compare="Citrus Foam Soap",
         buy=2.2, sell=4.6, pack=4, level=2, expand=0, prop="citrus", band="#ffc53d",
         desc="Light foam with a squeeze of lemon and orange peel.", kind="soap"),
    dict(file="05_BambooCloudRoll", ID="paper_bamboo_cloud", Type=0, name="Bamboo Cloud Roll",
         compare="Bamboo Cloud Roll", buy=2.6, sell=5.5, pack=8, level=4, expand=1, prop="bamboo",
         expand_data="hall", band="#9bcf63",
         desc="Extra long rolls made from fast-growing bamboo. Gentle on skin and planet.", kind="roll"),
    dict(file="06_LavenderCream", ID="soap_lavender_cream", Type=2, name="Lavender Cream Soap",
         compare="Lavender Cream Soap", buy=3.2, sell=6.8, pack=6, level=6, expand=2, prop="lavender",
         expand_data="back", band="#b59be6",
         desc="Rich cream soap with lavender oil, for hands that deserve a treat.", kind="soap"),
    # Refills go into the sinks' dispensers: each pouch fills a quarter of one.
    dict(file="07_MeadowRefill", ID="refill_meadow", Type=2, name="Meadow Soap Refill", compare="Meadow Soap Refill",
         buy=0.8, sell=1.8, pack=4, level=0, expand=0, prop="basics", band="#8fd67a",
         desc="A pouch of Meadow soap for the sink dispensers. Four pouches fill one.", kind="refill"),
    dict(file="08_CitrusRefill", ID="refill_citrus_foam", Type=2, name="Citrus Foam Refill",
         compare="Citrus Foam Refill", buy=1.2, sell=2.6, pack=4, level=2, expand=0, prop="citrus", band="#ffc53d",
         desc="Citrus foam for the dispensers: the washroom smells of fresh lemons.", kind="refill"),
    dict(file="09_LavenderRefill", ID="refill_lavender_cream", Type=2, name="Lavender Cream Refill",
         compare="Lavender Cream Refill", buy=1.8, sell=3.8, pack=4, level=6, expand=2, prop="lavender",
         expand_data="back", band="#b59be6",
         desc="Lavender cream for the dispensers, for a washroom worth talking about.", kind="refill"),
]

for _p in PRODUCTS:
    stem = _p["file"].split("_", 1)[1]
    _p["template"] = "Product" + stem
    _p["pack_template"] = "Pack" + stem
    _p["path"] = rec("ProductDatas", _p["file"])

# Toilets placed into cabins (sold on the furniture page).
TOILETS = [
    dict(file="22_ClassicToilet", ID="toilet_classic", name="Classic Toilet", compare="Classic Toilet", buy=45,
         level=0, prop="basics", seat="#ffffff", tank="#f4f6f7",
         desc="A sturdy white toilet that simply works. Fits every cabin."),
    dict(file="23_ComfortToilet", ID="toilet_comfort", name="Comfort Plus Toilet", compare="Comfort Plus Toilet",
         buy=120, level=3, prop="deluxe", seat="#f7d9a8", tank="#fffaf0",
         desc="Soft-close lid, warm wooden seat and a whisper-quiet flush."),
]
for _t in TOILETS:
    stem = _t["file"].split("_", 1)[1]
    _t["template"] = "Product" + stem
    _t["pack_template"] = "Pack" + stem
    _t["path"] = rec("FurnitureDatas", _t["file"])

FEE_TOILET = rec("FurnitureDatas", "Toilet")
FEE_SINK = rec("FurnitureDatas", "Sink")

# Furniture records. kind picks the template builder in make_templates.py; type is the
# FurnitureType: 0 cabin, 1 sink, 2 accessory, 3 shelf unit, 4 trash can.
FURNITURE = [
    dict(file="01_ClassicCabin", ID="cabin_classic", template="CabinClassic", kind="cabin", type=0, buy=150,
         sells=FEE_TOILET, level=0, prop="basics", name="Classic Cabin", style="classic",
         desc="A tidy toilet cabin with a lockable door and a paper holder. Fit a toilet and open for business."),
    dict(file="02_ClassicSink", ID="sink_classic", template="SinkClassic", kind="sink", type=1, buy=100,
         sells=FEE_SINK, level=0, prop="basics", name="Classic Sink", style="classic",
         desc="A wall sink with a mirror and a soap dispenser. Hang it on a wall."),
    dict(file="03_PaperShelf", ID="shelf_paper", template="ShelfUnitPaper", kind="shelf", type=3, buy=80,
         level=0, prop="basics", name="Roll Shelf", style="paper",
         desc="Three deep shelves sized for toilet paper rolls."),
    dict(file="04_SoapShelf", ID="shelf_soap", template="ShelfUnitSoap", kind="shelf", type=3, buy=80,
         level=0, prop="basics", name="Soap Shelf", style="soap",
         desc="Four shelves with lips that keep bottles standing."),
    dict(file="05_TrashCan", ID="trash_can", template="TrashCan", kind="trash", type=4, buy=40,
         level=0, prop="basics", name="Pedal Bin", style="classic",
         desc="Empty packs and tied trash bags go here."),
    dict(file="06_DeluxeCabin", ID="cabin_deluxe", template="CabinDeluxe", kind="cabin", type=0, buy=320,
         sells=FEE_TOILET, level=3, prop="deluxe", name="Deluxe Cabin", style="deluxe",
         desc="Wood panels, a coat hook and a little plant. Customers happily wait for it."),
    dict(file="07_MarbleSink", ID="sink_marble", template="SinkMarble", kind="sink", type=1, buy=220,
         sells=FEE_SINK, level=5, prop="marble", name="Marble Sink", style="marble",
         desc="A polished stone basin with a golden tap and a round mirror."),
    dict(file="10_FernPot", ID="decor_fern", template="DecorFern", kind="fern", type=2, buy=60, income=0.05,
         level=0, name="Potted Fern", style="fern",
         desc="A leafy friend in a terracotta pot. Makes the shop feel fresh."),
    dict(file="11_CheckeredRug", ID="decor_rug", template="DecorRug", kind="rug", type=2, buy=90, income=0.06,
         level=1, name="Checkered Rug", style="rug",
         desc="A cheerful rug for tired feet in the queue."),
    dict(file="12_BoomboxSpeaker", ID="decor_speaker", template="DecorSpeaker", kind="speaker", type=2, buy=150,
         income=0.1, level=2, name="Boombox Speaker", style="speaker",
         desc="Plays easy tunes while customers shop."),
    dict(file="13_CandleTrio", ID="decor_candles", template="DecorCandles", kind="candles", type=2, buy=200,
         income=0.12, level=4, name="Candle Trio", style="candles",
         desc="Three scented candles on a stand. Vanilla, cedar and sea salt."),
    dict(file="14_NeonBubbles", ID="decor_neon", template="DecorNeon", kind="neon", type=2, buy=280,
         income=0.2, level=6, prop="decor", name="Neon Bubbles Sign", style="neon",
         desc="A glowing sign of soap bubbles. The whole street will see it."),
]
for _f in FURNITURE:
    _f["path"] = rec("FurnitureDatas", _f["file"])
    _f["pack_template"] = "FurnitureBox" + _f["template"]

FURN = {f["ID"]: f for f in FURNITURE}
PROD = {p["ID"]: p for p in PRODUCTS}
