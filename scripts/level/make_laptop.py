#!/usr/bin/env python3
"""Writes the laptop's screens: the laptop window (LaptopWindow: top bar with the money, the
category buttons, the pages, and the order list that lives in the HUD and moves into the window
while it is open), one goods offer (LaptopProductOffer), one cart line (LaptopCartLine, pooled)
and one delivery's tracking element (LaptopOrderElement).

Canvas units of a 1920x1080 reference, matched half way between width and height: a landscape
screen is 1920 x 1080 units, a portrait phone 1080 x 1920. Parts that sit differently on a
portrait screen carry an OrientationLayout with both places.
Run: python3 scripts/level/make_laptop.py
"""
from content import CORAL, INK, TEAL, node, write_json
from make_ui import fill, image, label, rect

BRAND = "#2f8fcf"
BRAND_DARK = "#1f6fa8"
BEZEL = "#22303a"
SCREEN = "#eef4f8"
CARD = "#ffffff"
SOFT = "#e3ebf0"
YELLOW = "#ffd84a"
HINT = "#dff1ff"
MUTED = "#6b7a86"
PANEL = [0.07, 0.11, 0.15, 0.88]

# Hover and press tints of every button: a little darker under the pointer, darker still held.
TINTS = {"normalColor": [1, 1, 1, 1], "highlightedColor": [0.9, 0.9, 0.9, 1], "pressedColor": [0.72, 0.72, 0.72, 1],
         "disabledColor": [0.8, 0.8, 0.8, 0.45]}

# Landscape: the category column and the order list on the left, the pages beside them.
# Portrait: the categories in a row under the top bar, the order list along the bottom.
TOP = 104          # top bar height
SIDE = 330         # landscape side column width
GAP = 24
CAT_H, CAT_GAP = 80, 12
ROW_H = 88         # portrait category row height
DOCK_H = 300       # portrait order strip height


def place(anchor_min, anchor_max, off_min, off_max, pivot=(0.5, 0.5)):
    """An OrientationLayout place from anchors and the two corner offsets."""
    size = [off_max[0] - off_min[0], off_max[1] - off_min[1]]
    pos = [off_min[0] + size[0] * pivot[0], off_min[1] + size[1] * pivot[1]]
    return {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "pivot": list(pivot),
            "anchoredPosition": pos, "sizeDelta": size}


def oriented(landscape, portrait, **kw):
    return dict({"type": "OrientationLayout", "landscape": landscape, "portrait": portrait}, **kw)


def button(**kw):
    return dict({"type": "Button"}, **dict(TINTS, **kw))


def feedback(bigger=True):
    return {"type": "ButtonFeedback", "isScaleBigger": bigger}


def text_node(name, s, size, color, align="MiddleCenter", r=None, **kw):
    return node(name, comps=[r or fill(), label(s, size, color, align, raycastTarget=False, **kw)])


# ---- the order list and its element ------------------------------------------------------------

def order_element():
    """One delivery on its way: the order, its boxes, the time left with a bar, and the rush
    button that finishes the wait for energy (and, with ads, a watch-an-ad button)."""
    energy = node("EnergyButton", comps=[
        rect(anchorMin=[1, 0], anchorMax=[1, 0], pivot=[1, 0], anchoredPosition=[-14, 20], sizeDelta=[150, 46]),
        image(YELLOW, cornerRadius=14), button(), feedback()], children=[
        text_node("Label", "Rush", 24, INK, "MiddleLeft",
                  rect(anchorMin=[0, 0], anchorMax=[0, 1], pivot=[0, 0.5], anchoredPosition=[14, 0],
                       sizeDelta=[70, 0]), bold=True, wrap=False),
        node("Price", comps=[rect(anchorMin=[1, 0.5], anchorMax=[1, 0.5], pivot=[1, 0.5], anchoredPosition=[-6, 0],
                                  sizeDelta=[62, 34]), image(INK, cornerRadius=10, raycastTarget=False)], children=[
            text_node("Bolt", "\u26a1", 20, YELLOW, "MiddleLeft",
                      rect(anchorMin=[0, 0], anchorMax=[0, 1], pivot=[0, 0.5], anchoredPosition=[6, 0],
                           sizeDelta=[22, 0]), wrap=False),
            text_node("Count", "5", 22, "#ffffff", "MiddleRight",
                      rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[24, 0], offsetMax=[-8, 0]), bold=True,
                      wrap=False)]),
    ])
    ad = node("AdButton", active=False, comps=[
        rect(anchorMin=[1, 0], anchorMax=[1, 0], pivot=[1, 0], anchoredPosition=[-174, 20], sizeDelta=[130, 46]),
        image(CORAL, cornerRadius=14), button(), feedback()], children=[
        text_node("Label", "Watch ad", 22, "#ffffff", bold=True, wrap=False)])
    bar = node("Progress", comps=[
        rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], anchoredPosition=[0, 8], sizeDelta=[-28, 6]),
        image([1, 1, 1, 0.16], cornerRadius=3, raycastTarget=False)], children=[
        node("Fill", comps=[fill(), image(YELLOW, cornerRadius=3, raycastTarget=False, fillMethod="Horizontal",
                                          fillAmount=0)])])
    return {"name": "LaptopOrderElement", "components": [
        rect(sizeDelta=[380, 118]),
        {"type": "LayoutElement", "preferredHeight": 118, "minHeight": 118},
        image(PANEL, cornerRadius=20),
        {"type": "LaptopOrderUIElement", "timerText": "Timer", "energyButton": "EnergyButton",
         "energyText": "EnergyButton/Price/Count", "energyAmountToSpeedUp": 5, "rwButton": "AdButton",
         "titleText": "Title", "detailText": "Detail", "progressFill": "Progress/Fill"},
    ], "children": [
        text_node("Title", "Order", 28, "#ffffff", "MiddleLeft",
                  rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0, 1], offsetMin=[18, -50], offsetMax=[-150, -10]),
                  bold=True, wrap=False, autoSize=True, minFontSize=18, maxFontSize=28),
        text_node("Detail", "", 22, HINT, "MiddleLeft",
                  rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0, 0], offsetMin=[18, 22], offsetMax=[-180, 62]),
                  wrap=False, autoSize=True, minFontSize=14, maxFontSize=22),
        text_node("Timer", "00:00", 40, YELLOW, "MiddleRight",
                  rect(anchorMin=[1, 1], anchorMax=[1, 1], pivot=[1, 1], anchoredPosition=[-16, -6],
                       sizeDelta=[140, 50]), bold=True, wrap=False),
        energy, ad, bar,
    ]}


def order_list():
    """The pending deliveries: a title and the elements in a column that scrolls when long."""
    return node("OrderList", comps=[
        fill(),
        {"type": "LaptopOrderUIManager", "uiElementTemplate": "LaptopOrderElement",
         "uiElementsParent": "HudOrders/OrderList/Scroll/Items", "header": "HudOrders/OrderList/Header"},
    ], children=[
        node("Header", active=False, comps=[
            rect(anchorMin=[0, 1], anchorMax=[0, 1], pivot=[0, 1], anchoredPosition=[0, 0], sizeDelta=[300, 42]),
            image(PANEL, cornerRadius=21, raycastTarget=False)],
             children=[node("Text", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[18, 0], offsetMax=[-14, 0]),
                                           label("Deliveries on the way", 26, YELLOW, "MiddleLeft", bold=True,
                                                 wrap=False, raycastTarget=False, autoSize=True, minFontSize=16,
                                                 maxFontSize=26)])]),
        node("Scroll", comps=[
            rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[0, 0], offsetMax=[0, -50]),
            {"type": "ScrollRect", "content": "HudOrders/OrderList/Scroll/Items", "horizontal": False,
             "vertical": True}], children=[
            node("Items", comps=[
                rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], sizeDelta=[0, 0]),
                {"type": "VerticalLayoutGroup", "spacing": 10, "childAlignment": "UpperLeft",
                 "childControlWidth": True, "childControlHeight": True, "childForceExpandWidth": True,
                 "childForceExpandHeight": False},
                {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}])]),
    ])


# ---- the goods page ----------------------------------------------------------------------------

def paper_glyph():
    rolls = []
    for i, (x, y) in enumerate([(-46, -14), (46, -14), (0, 28)]):
        rolls.append(node("Roll%d" % (i + 1), comps=[
            rect(anchoredPosition=[x, y], sizeDelta=[70, 70]),
            image("#f7f5ef", fillMethod="Radial360", raycastTarget=False)], children=[
            node("Band", comps=[fill(), image("#7cc6f2", fillMethod="Radial360", innerRadius=0.8,
                                              raycastTarget=False)]),
            node("Core", comps=[rect(sizeDelta=[26, 26]), image("#b88a55", fillMethod="Radial360",
                                                                 raycastTarget=False)]),
            node("Hole", comps=[rect(sizeDelta=[13, 13]), image("#6b4a2b", fillMethod="Radial360",
                                                                 raycastTarget=False)])]))
    return node("PaperGlyph", comps=[fill()], children=rolls)


def soap_glyph():
    return node("SoapGlyph", active=False, comps=[fill()], children=[
        node("Nozzle", comps=[rect(anchoredPosition=[10, 56], sizeDelta=[34, 10]),
                              image("#ffffff", cornerRadius=4, raycastTarget=False)]),
        node("Pump", comps=[rect(anchoredPosition=[0, 46], sizeDelta=[14, 22]),
                            image("#ffffff", cornerRadius=3, raycastTarget=False)]),
        node("Cap", comps=[rect(anchoredPosition=[0, 32], sizeDelta=[34, 16]),
                           image("#ffffff", cornerRadius=5, raycastTarget=False)]),
        node("Body", comps=[rect(anchoredPosition=[0, -16], sizeDelta=[76, 86]),
                            image("#8fd67a", cornerRadius=20, raycastTarget=False)]),
        node("Label", comps=[rect(anchoredPosition=[0, -18], sizeDelta=[56, 34]),
                             image("#ffffff", cornerRadius=8, raycastTarget=False)]),
        node("Drop", comps=[rect(anchoredPosition=[0, -18], sizeDelta=[16, 16]),
                            image("#8fd67a", fillMethod="Radial360", raycastTarget=False)]),
    ])


def toilet_glyph():
    return node("ToiletGlyph", active=False, comps=[fill()], children=[
        node("Tank", comps=[rect(anchoredPosition=[0, 30], sizeDelta=[76, 40]),
                            image("#ffffff", cornerRadius=10, raycastTarget=False)]),
        node("Bowl", comps=[rect(anchoredPosition=[0, -14], sizeDelta=[104, 46]),
                            image("#ffffff", cornerRadius=22, raycastTarget=False)]),
        node("Seat", comps=[rect(anchoredPosition=[0, 6], sizeDelta=[108, 10]),
                            image("#f7d9a8", cornerRadius=5, raycastTarget=False)]),
        node("Foot", comps=[rect(anchoredPosition=[0, -44], sizeDelta=[44, 22]),
                            image("#ffffff", cornerRadius=6, raycastTarget=False)]),
    ])


def product_offer():
    """One pack on offer: its picture with the units per pack, its name, its price and the add
    button; while locked, what unlocks it instead of the price and the button."""
    icon = node("Icon", comps=[
        rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], anchoredPosition=[0, -12], sizeDelta=[-24, 150]),
        image(SOFT, cornerRadius=16, raycastTarget=False),
        {"type": "ProductIconView", "tile": "Icon", "paperGlyph": "Icon/PaperGlyph", "soapGlyph": "Icon/SoapGlyph",
         "toiletGlyph": "Icon/ToiletGlyph",
         "tinted": ["Icon/PaperGlyph/Roll1/Band", "Icon/PaperGlyph/Roll2/Band", "Icon/PaperGlyph/Roll3/Band",
                    "Icon/SoapGlyph/Body", "Icon/SoapGlyph/Drop", "Icon/ToiletGlyph/Seat"]}], children=[
        paper_glyph(), soap_glyph(), toilet_glyph(),
        node("Badge", comps=[rect(anchorMin=[1, 1], anchorMax=[1, 1], pivot=[1, 1], anchoredPosition=[-8, -8],
                                  sizeDelta=[78, 38]), image(INK, cornerRadius=12, raycastTarget=False)], children=[
            text_node("Count", "x12", 24, "#ffffff", bold=True, wrap=False)]),
    ])
    default = node("Default", comps=[
        rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], anchoredPosition=[0, 12], sizeDelta=[-24, 116])],
        children=[
        text_node("Price", "$0.00", 38, TEAL, "MiddleCenter",
                  rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], sizeDelta=[0, 46]), bold=True, wrap=False),
        node("AddButton", comps=[
            rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], sizeDelta=[0, 62]),
            image(YELLOW, cornerRadius=18), button(), feedback()], children=[
            text_node("Label", "Add to cart", 28, INK, bold=True, wrap=False)]),
    ])
    locked = node("Locked", active=False, comps=[
        rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], anchoredPosition=[0, 12], sizeDelta=[-24, 116]),
        image(SOFT, cornerRadius=16, raycastTarget=False)], children=[
        node("Lock", comps=[rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], anchoredPosition=[38, 0], sizeDelta=[40, 48])],
             children=[
            node("Shackle", comps=[rect(anchoredPosition=[0, 10], sizeDelta=[30, 30]),
                                   image(MUTED, fillMethod="Radial360", innerRadius=0.62, raycastTarget=False)]),
            node("Body", comps=[rect(anchoredPosition=[0, -8], sizeDelta=[40, 30]),
                                image(MUTED, cornerRadius=6, raycastTarget=False)])]),
        text_node("Requirement", "Unlock", 24, INK, "MiddleLeft",
                  rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[70, 6], offsetMax=[-10, -6]), bold=True,
                  autoSize=True, minFontSize=16, maxFontSize=24),
    ])
    return {"name": "LaptopProductOffer", "components": [
        rect(sizeDelta=[260, 350]),
        image(CARD, cornerRadius=22),
        {"type": "LaptopProductShopUIElement", "defaultPanel": "Default", "productIconImage": "Icon",
         "productNameText": "Name", "productCountText": "Icon/Badge/Count", "priceText": "Default/Price",
         "addToCartButton": "Default/AddButton", "requirementsPanel": "Locked",
         "requirementLevelText": "Locked/Requirement"},
    ], "children": [
        icon,
        text_node("Name", "", 28, INK, "MiddleCenter",
                  rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], anchoredPosition=[0, -166],
                       sizeDelta=[-24, 60]), bold=True, autoSize=True, minFontSize=18, maxFontSize=28),
        default, locked,
    ]}


def cart_line():
    return {"name": "LaptopCartLine", "components": [
        rect(sizeDelta=[400, 58]),
        {"type": "LayoutElement", "preferredHeight": 58, "minHeight": 58},
        image("#f1f5f8", cornerRadius=14, raycastTarget=False),
        {"type": "LaptopCartItemUIElement", "countText": "Count", "nameText": "Name", "priceText": "Price"},
    ], "children": [
        text_node("Count", "x1", 28, TEAL, "MiddleLeft",
                  rect(anchorMin=[0, 0], anchorMax=[0, 1], pivot=[0, 0.5], anchoredPosition=[16, 0], sizeDelta=[70, 0]),
                  bold=True, wrap=False),
        text_node("Name", "", 26, INK, "MiddleLeft",
                  rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[90, 0], offsetMax=[-130, 0]), wrap=False,
                  autoSize=True, minFontSize=16, maxFontSize=26),
        text_node("Price", "$0.00", 28, INK, "MiddleRight",
                  rect(anchorMin=[1, 0], anchorMax=[1, 1], pivot=[1, 0.5], anchoredPosition=[-16, 0],
                       sizeDelta=[120, 0]), bold=True, wrap=False, autoSize=True, minFontSize=16, maxFontSize=28),
    ]}


CART_W = 480   # landscape cart column
CART_H = 470   # portrait cart strip


def grocery_panel(base):
    page = base + "/GroceryPanel"
    offers = node("Offers", comps=[
        rect(),
        oriented(place([0, 0], [1, 1], [0, 0], [-(CART_W + 20), 0]), place([0, 0], [1, 1], [0, CART_H + 16], [0, 0])),
        image([1, 1, 1, 0]),
        {"type": "ScrollRect", "content": page + "/Offers/Content", "horizontal": False, "vertical": True}],
        children=[node("Content", comps=[
            rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], sizeDelta=[0, 0]),
            {"type": "GridLayoutGroup", "cellSize": [260, 350], "spacing": [20, 20], "padding": 6,
             "childAlignment": "UpperCenter", "constraint": "Flexible"},
            {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}])])
    cart = node("Cart", comps=[
        rect(),
        oriented(place([1, 0], [1, 1], [-CART_W, 0], [0, 0], pivot=(1, 0.5)),
                 place([0, 0], [1, 0], [0, 0], [0, CART_H], pivot=(0.5, 0))),
        image(CARD, cornerRadius=24, raycastTarget=False)], children=[
        text_node("Title", "Your cart", 36, INK, "MiddleLeft",
                  rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], offsetMin=[24, -76], offsetMax=[-24, -14]),
                  bold=True, wrap=False),
        node("Lines", comps=[
            rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[16, 196], offsetMax=[-16, -84]),
            image([1, 1, 1, 0]),
            {"type": "ScrollRect", "content": page + "/Cart/Lines/Content", "horizontal": False, "vertical": True}],
            children=[node("Content", comps=[
                rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], sizeDelta=[0, 0]),
                {"type": "VerticalLayoutGroup", "spacing": 8, "childAlignment": "UpperLeft",
                 "childControlWidth": True, "childControlHeight": True, "childForceExpandWidth": True,
                 "childForceExpandHeight": False},
                {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}])]),
        text_node("EmptyInfo", "Your cart is empty.\nAdd packs from the list.", 28, MUTED, "MiddleCenter",
                  rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[24, 196], offsetMax=[-24, -84])),
        node("TotalRow", comps=[
            rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], offsetMin=[16, 108], offsetMax=[-16, 180]),
            image(INK, cornerRadius=18, raycastTarget=False)], children=[
            text_node("Label", "Total", 30, HINT, "MiddleLeft",
                      rect(anchorMin=[0, 0], anchorMax=[0.5, 1], offsetMin=[22, 0], offsetMax=[0, 0]), wrap=False),
            text_node("Total", "$0.00", 42, "#ffffff", "MiddleRight",
                      rect(anchorMin=[0.4, 0], anchorMax=[1, 1], offsetMin=[0, 0], offsetMax=[-22, 0]), bold=True,
                      wrap=False, autoSize=True, minFontSize=24, maxFontSize=42)]),
        node("ClearButton", comps=[
            rect(anchorMin=[0, 0], anchorMax=[0, 0], pivot=[0, 0], anchoredPosition=[16, 18], sizeDelta=[150, 76]),
            image(SOFT, cornerRadius=20), button(), feedback()], children=[
            text_node("Label", "Clear", 30, INK, bold=True, wrap=False)]),
        node("BuyButton", comps=[
            rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], offsetMin=[182, 18], offsetMax=[-16, 94]),
            image(YELLOW, cornerRadius=20), button(), feedback()], children=[
            text_node("Label", "Buy and order", 34, INK, bold=True, wrap=False, autoSize=True, minFontSize=22,
                      maxFontSize=34)]),
    ])
    return node("GroceryPanel", active=False, comps=[
        fill(),
        {"type": "LaptopProductShopUIManager", "uiElementTemplate": "LaptopProductOffer",
         "uiElementsParent": page + "/Offers/Content", "cartTotalPriceText": page + "/Cart/TotalRow/Total",
         "buyAllCartButton": page + "/Cart/BuyButton", "cartItemListParent": page + "/Cart/Lines/Content",
         "cartEmptyInfo": page + "/Cart/EmptyInfo", "resetCartButton": page + "/Cart/ClearButton",
         "cartItemTemplate": "LaptopCartLine"}], children=[offers, cart])


def coming_soon(name, title, body, colour):
    """A page whose part of the shop is still to come."""
    return node(name, active=False, comps=[fill()], children=[
        node("Card", comps=[rect(sizeDelta=[760, 360]), image(CARD, cornerRadius=28, raycastTarget=False)],
             children=[
            node("Stripe", comps=[rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], sizeDelta=[0, 18]),
                                  image(colour, cornerRadius=9, raycastTarget=False)]),
            text_node("Title", title, 52, INK, "MiddleCenter",
                      rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], anchoredPosition=[0, -50],
                           sizeDelta=[-60, 80]), bold=True, wrap=False, autoSize=True, minFontSize=28, maxFontSize=52),
            text_node("Body", body, 30, MUTED, "MiddleCenter",
                      rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[40, 40], offsetMax=[-40, -140]), wrap=True,
                      autoSize=True, minFontSize=18, maxFontSize=30),
        ])])


# ---- the window --------------------------------------------------------------------------------

CATEGORIES = [
    ("GoodsButton", "Goods", "#7cc6f2"),
    ("FurnitureButton", "Furniture", "#ffb26b"),
    ("DecorButton", "Decor", "#b59be6"),
    ("UpgradesButton", "Upgrades", "#8fd67a"),
    ("BankButton", "Bank", "#ffd84a"),
]


def category_button(name, text, colour, base):
    path = base + "/" + name
    def look(look_name, bg, hidden):
        # Enabled, the group hides this look (LaptopMainCategoryButton swaps them).
        return node(look_name, comps=[
            fill(), image(bg, cornerRadius=20),
            {"type": "CanvasGroup", "alpha": 0, "enabled": hidden}], children=[
            node("Stripe", comps=[rect(anchorMin=[0, 0], anchorMax=[0, 1], pivot=[0, 0.5], anchoredPosition=[10, 0],
                                       sizeDelta=[10, -28]), image(colour, cornerRadius=5, raycastTarget=False)]),
            text_node("Label", text, 30, INK, "MiddleCenter",
                      rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[26, 0], offsetMax=[-8, 0]), bold=True,
                      wrap=False, autoSize=True, minFontSize=18, maxFontSize=30)])
    return node(name, comps=[
        rect(),
        {"type": "LayoutElement", "preferredHeight": CAT_H, "minHeight": CAT_H, "flexibleWidth": 1},
        button(targetGraphic=path + "/Inner/Normal"), feedback(bigger=False),
        {"type": "LaptopMainCategoryButton", "button": path, "innerGroup": path + "/Inner",
         "hiderCanvasGroup": path + "/Inner/Normal", "pressedHiderCanvasGroup": path + "/Inner/Pressed"}], children=[
        node("Inner", comps=[fill()], children=[look("Normal", CARD, False), look("Pressed", YELLOW, True)])])


def laptop_window():
    screen = "Window/Body/Group/Screen"
    pages = screen + "/Pages"
    cats = screen + "/Categories"
    side_h = CAT_H * len(CATEGORIES) + CAT_GAP * (len(CATEGORIES) - 1)
    top_bar = node("TopBar", comps=[
        rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], sizeDelta=[0, TOP]),
        image(BRAND, cornerRadius=28, raycastTarget=False)], children=[
        node("Foot", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], sizeDelta=[0, 30]),
                            image(BRAND, raycastTarget=False)]),
        node("Logo", comps=[rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], anchoredPosition=[54, 0], sizeDelta=[58, 58]),
                            image("#ffffff", fillMethod="Radial360", innerRadius=0.42, raycastTarget=False)]),
        text_node("Title", "Flushmart Supply", 40, "#ffffff", "MiddleLeft",
                  rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[100, 0], offsetMax=[-520, 0]), bold=True,
                  wrap=False, autoSize=True, minFontSize=22, maxFontSize=40),
        node("Wallet", comps=[
            rect(anchorMin=[1, 0.5], anchorMax=[1, 0.5], pivot=[1, 0.5], anchoredPosition=[-118, 0],
                 sizeDelta=[390, 64])], children=[
            node("Money", comps=[rect(anchorMin=[0, 0], anchorMax=[0, 1], pivot=[0, 0.5], sizeDelta=[230, 0]),
                                 image(BRAND_DARK, cornerRadius=32, raycastTarget=False)], children=[
                text_node("Text", "$0.00", 34, "#ffffff", bold=True, wrap=False, autoSize=True, minFontSize=20,
                          maxFontSize=34)]),
            node("Energy", comps=[rect(anchorMin=[1, 0], anchorMax=[1, 1], pivot=[1, 0.5], sizeDelta=[146, 0]),
                                  image(BRAND_DARK, cornerRadius=32, raycastTarget=False)], children=[
                text_node("Bolt", "\u26a1", 32, YELLOW, "MiddleLeft",
                          rect(anchorMin=[0, 0], anchorMax=[0, 1], pivot=[0, 0.5], anchoredPosition=[18, 0],
                               sizeDelta=[34, 0]), wrap=False),
                text_node("Count", "0", 34, "#ffffff", "MiddleLeft",
                          rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[56, 0], offsetMax=[-16, 0]), bold=True,
                          wrap=False, autoSize=True, minFontSize=18, maxFontSize=34)]),
        ]),
        node("ExitButton", comps=[
            rect(anchorMin=[1, 0.5], anchorMax=[1, 0.5], pivot=[1, 0.5], anchoredPosition=[-18, 0], sizeDelta=[80, 80]),
            image(CORAL, cornerRadius=40), button(), feedback()], children=[
            text_node("X", "\u00d7", 64, "#ffffff", bold=True, wrap=False)]),
    ])
    categories = node("Categories", comps=[
        rect(),
        oriented(place([0, 1], [0, 1], [GAP, -(TOP + GAP) - side_h], [GAP + SIDE, -(TOP + GAP)], pivot=(0, 1)),
                 place([0, 1], [1, 1], [20, -(TOP + 20) - ROW_H], [-20, -(TOP + 20)], pivot=(0.5, 1)),
                 landscapeOnly=["VerticalLayoutGroup"], portraitOnly=["HorizontalLayoutGroup"]),
        {"type": "VerticalLayoutGroup", "spacing": CAT_GAP, "childControlWidth": True, "childControlHeight": True,
         "childForceExpandWidth": True, "childForceExpandHeight": False},
        {"type": "HorizontalLayoutGroup", "spacing": 10, "childControlWidth": True, "childControlHeight": True,
         "childForceExpandWidth": True, "childForceExpandHeight": True, "enabled": False},
    ], children=[category_button(n, t, c, cats) for n, t, c in CATEGORIES])
    dock = node("OrdersDock", comps=[
        rect(),
        oriented(place([0, 0], [0, 1], [GAP, GAP], [GAP + SIDE, -(TOP + GAP + side_h + GAP)], pivot=(0, 0)),
                 place([0, 0], [1, 0], [20, 20], [-20, 20 + DOCK_H], pivot=(0.5, 0))),
        image(SOFT, cornerRadius=22, raycastTarget=False)], children=[
        # Where the order list sits while the window is open: above the hint, so a long list
        # scrolls there and never runs under it.
        node("Slot", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[0, 52], offsetMax=[0, 0])]),
        text_node("Hint", "Boxes arrive by van at the kerb outside.", 22, MUTED, "MiddleCenter",
                  rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], offsetMin=[12, 8], offsetMax=[-12, 48]),
                  wrap=False, autoSize=True, minFontSize=14, maxFontSize=22)])
    page_area = node("Pages", comps=[
        rect(),
        oriented(place([0, 0], [1, 1], [GAP + SIDE + GAP, GAP], [-GAP, -(TOP + GAP)]),
                 place([0, 0], [1, 1], [20, 20 + DOCK_H + 16], [-20, -(TOP + 20 + ROW_H + 16)]))], children=[
        node("MainPanel", active=False, comps=[fill()], children=[
            text_node("Welcome", "Welcome back! Pick a category.", 44, INK, bold=True)]),
        grocery_panel(pages),
        coming_soon("FurniturePanel", "Furniture", "Cabins, sinks and shelves will be sold here soon.", "#ffb26b"),
        coming_soon("DecorPanel", "Decor", "Plants, rugs and signs that lift your income are on their way.",
                    "#b59be6"),
        coming_soon("UpgradePanel", "Upgrades", "New rooms and new goods to unlock are coming.", "#8fd67a"),
        coming_soon("BankPanel", "Bank", "Offers for energy and cash will appear here.", YELLOW),
    ])
    group = node("Group", comps=[
        rect(),
        oriented(place([0, 0], [1, 1], [56, 40], [-56, -40]), place([0, 0], [1, 1], [20, 56], [-20, -56])),
        image(BEZEL, cornerRadius=40)], children=[
        node("Screen", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[14, 14], offsetMax=[-14, -14]),
                              image(SCREEN, cornerRadius=28, raycastTarget=False)], children=[
            top_bar, categories, dock, page_area])])
    window = node("Window", comps=[
        fill(), {"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False}], children=[
        node("Body", active=False, comps=[fill()], children=[
            node("Background", comps=[fill(), image([0.03, 0.06, 0.09, 0.72])]),
            group])])
    hud = node("HudOrders", comps=[
        rect(anchorMin=[0, 1], anchorMax=[0, 1], pivot=[0, 1], anchoredPosition=[28, -28], sizeDelta=[400, 430])],
        children=[order_list()])
    ui = {"type": "LaptopUIManager", "canvasGroup": "Window", "backgroundImage": "Window/Body/Background",
          "windowBody": "Window/Body", "groupRectTransform": "Window/Body/Group",
          "exitButtonObject": screen + "/TopBar/ExitButton", "mainPanel": pages + "/MainPanel",
          "groceryPanel": pages + "/GroceryPanel", "furniturePanel": pages + "/FurniturePanel",
          "furnitureAccesoryPanel": pages + "/DecorPanel", "upgradePanel": pages + "/UpgradePanel",
          "bankPanel": pages + "/BankPanel",
          "mainCategoryButtons": [cats + "/GoodsButton", cats + "/FurnitureButton", cats + "/UpgradesButton",
                                  cats + "/BankButton"],
          "groceryButton": cats + "/GoodsButton", "furnitureButton": cats + "/FurnitureButton",
          "furnitureAccesoryButton": cats + "/DecorButton", "upgradeButton": cats + "/UpgradesButton",
          "bankButton": cats + "/BankButton", "ordersDock": screen + "/OrdersDock/Slot", "orderPage": "HudOrders/OrderList",
          "moneyText": screen + "/TopBar/Wallet/Money/Text", "energyText": screen + "/TopBar/Wallet/Energy/Count"}
    return {"name": "LaptopWindow", "components": [
        fill(),
        {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 20, "referenceResolution": [1920, 1080],
         "matchWidthOrHeight": 0.5},
        ui], "children": [hud, window]}


def main():
    write_json("templates/LaptopWindow.json", laptop_window())
    write_json("templates/LaptopProductOffer.json", product_offer())
    write_json("templates/LaptopCartLine.json", cart_line())
    write_json("templates/LaptopOrderElement.json", order_element())


if __name__ == "__main__":
    main()
