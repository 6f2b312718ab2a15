#!/usr/bin/env python3
"""Writes the screens that are not part of the shop's world: the boot stage with its loading
screen (content/levels/Boot.json), the interaction HUD template (what the crosshair points
at, the hold panel and their buttons), the checkout's overlay (CashierCanvas, with its menu
entry and warning templates) and the cash register's screens (RegisterScreen).

Screen canvases use a 1920x1080 reference resolution; sizes and positions are reference pixels.
Run: python3 scripts/level/make_ui.py
"""
from content import node, write_json

INK_DARK = "#1b2a33"
PANEL = [0.07, 0.11, 0.15, 0.74]
HINT = "#dff1ff"
YELLOW = "#ffd84a"


def rect(**kw):
    return dict({"type": "RectTransform"}, **kw)


def fill():
    """Anchored to every edge of the parent."""
    return rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])


def image(color, **kw):
    return dict({"type": "Image", "color": color}, **kw)


def label(s, size, color, align="MiddleCenter", **kw):
    return dict({"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align}, **kw)


# ---- the boot stage --------------------------------------------------------------------------

def problem_panel():
    """Shown in place of the bar when the shop cannot be loaded: what went wrong and a way out."""
    return node("Problem", active=False, comps=[
        rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], anchoredPosition=[0, 40], sizeDelta=[-160, 300]),
        image([0.07, 0.11, 0.15, 0.8], raycastTarget=False, cornerRadius=26)], children=[
        node("Title", comps=[
            rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], anchoredPosition=[0, -18], sizeDelta=[-60, 56]),
            label("The shop could not be loaded", 44, "#ffd84a", bold=True, raycastTarget=False)]),
        node("Text", comps=[
            rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[40, 110], offsetMax=[-40, -86]),
            label("", 30, "#ffffff", wrap=True, autoSize=True, minFontSize=16, maxFontSize=30, raycastTarget=False)]),
        node("QuitButton", comps=[
            rect(anchorMin=[0.5, 0], anchorMax=[0.5, 0], pivot=[0.5, 0], anchoredPosition=[0, 22], sizeDelta=[260, 72]),
            image(YELLOW, cornerRadius=20),
            {"type": "Button", "onClick": [{"target": "LoadingCanvas", "type": "UILoading", "method": "Quit"}]}],
            children=[node("Text", comps=[fill(), label("Quit", 36, INK_DARK, bold=True, raycastTarget=False)])]),
    ])


def boot_level():
    panel = node("Panel", comps=[fill(), image("#2f8fcf")], children=[
        node("Tiles", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 0.42], sizeDelta=[0, 0]), image("#287dba")]),
        node("Logo", comps=[
            rect(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[0, 170], sizeDelta=[300, 300]),
            image("#ffffff", fillMethod="Radial360", innerRadius=0.42)]),
        node("LogoCore", comps=[
            rect(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[0, 170], sizeDelta=[118, 118]),
            image("#b9cbd8", fillMethod="Radial360")]),
        node("Title", comps=[
            rect(anchorMin=[0, 0.5], anchorMax=[1, 0.5], anchoredPosition=[0, -60], sizeDelta=[0, 140]),
            label("FLUSHMART", 120, "#ffffff", bold=True),
            {"type": "Outline", "effectColor": "#1d5f8f", "effectDistance": [4, -4]}]),
        node("Subtitle", comps=[
            rect(anchorMin=[0, 0.5], anchorMax=[1, 0.5], anchoredPosition=[0, -150], sizeDelta=[0, 60]),
            label("Your corner shop for a fresh start", 44, HINT)]),
        node("BarBack", comps=[
            rect(anchorMin=[0.5, 0], anchorMax=[0.5, 0], anchoredPosition=[0, 170], sizeDelta=[900, 46]),
            image("#1b4f78", cornerRadius=23)], children=[
            node("BarFill", comps=[
                rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-12, -12]),
                image(YELLOW, cornerRadius=17, fillMethod="Horizontal", fillAmount=0)])]),
        node("Hint", comps=[
            rect(anchorMin=[0.5, 0], anchorMax=[0.5, 0], anchoredPosition=[0, 110], sizeDelta=[900, 40]),
            label("Loading the shop...", 32, "#cfe8fb")]),
        problem_panel(),
    ])
    canvas = node("LoadingCanvas", comps=[
        {"type": "Canvas", "sortingOrder": 100, "referenceResolution": [1920, 1080]},
        fill(),
        {"type": "UILoading", "bar": "LoadingCanvas/Panel/BarBack/BarFill", "hint": "LoadingCanvas/Panel/Hint",
         "barBack": "LoadingCanvas/Panel/BarBack", "problemPanel": "LoadingCanvas/Panel/Problem",
         "problemText": "LoadingCanvas/Panel/Problem/Text"},
    ], children=[panel])
    return {"objects": [
        node("AppManager", comps=[{"type": "AppManager"}]),
        node("BootManager", comps=[{"type": "BootManager", "uiLoading": "LoadingCanvas", "sceneName": "Game Scene"}]),
        node("BootCamera", pos=[0, 1, -10], comps=[{"type": "Camera"}]),
        canvas,
    ]}


# ---- the interaction HUD ---------------------------------------------------------------------

def key_cap(letter):
    return node("KeyCap", comps=[
        rect(sizeDelta=[46, 46]),
        {"type": "LayoutElement", "preferredWidth": 46, "preferredHeight": 46},
        image("#ffffff", raycastTarget=False, cornerRadius=9)], children=[
        node("Letter", comps=[fill(), label(letter, 32, INK_DARK, wrap=False, raycastTarget=False, bold=True)])])


def row(**kw):
    return dict({"type": "HorizontalLayoutGroup", "spacing": 14, "childAlignment": "MiddleCenter",
                 "childControlWidth": True, "childControlHeight": False, "childForceExpandWidth": False,
                 "childForceExpandHeight": False}, **kw)


def bottom_strip(y, height):
    return rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], anchoredPosition=[0, y], sizeDelta=[-30, height])


def name_label(height, size, min_size, inset):
    return node("Name", comps=[
        rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], anchoredPosition=[0, -10],
             sizeDelta=[-inset, height]),
        label("", size, "#ffffff", wrap=False, raycastTarget=False, bold=True, autoSize=True,
              minFontSize=min_size, maxFontSize=size)])


def hint_label(s, width):
    return node("Label", comps=[rect(sizeDelta=[width, 46]),
                                label(s, 30, HINT, "MiddleLeft", wrap=False, raycastTarget=False)])


PACK = "HoldPanel/PackPanel/"
# Hover and press tints of the pack panel's buttons.
TINTS = {"normalColor": [1, 1, 1, 1], "highlightedColor": [0.9, 0.9, 0.9, 1], "pressedColor": [0.72, 0.72, 0.72, 1],
         "disabledColor": [0.8, 0.8, 0.8, 0.45]}


def notice(name, s, colour):
    """One line about the aimed shelf, above the pack's buttons."""
    return node(name, active=False, comps=[
        rect(sizeDelta=[380, 54]), {"type": "LayoutElement", "preferredHeight": 54, "minHeight": 54},
        image(colour, raycastTarget=False, cornerRadius=16)], children=[
        node("Text", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[16, 0], offsetMax=[-16, 0]),
                            label(s, 26, "#ffffff", wrap=False, raycastTarget=False, bold=True, autoSize=True,
                                  minFontSize=16, maxFontSize=26)])])


def pack_button(name, s, colour, key=None):
    kids = [key_cap(key)] if key else []
    kids.append(node("Label", comps=[rect(sizeDelta=[150, 46]),
                                     label(s, 28, INK_DARK, "MiddleCenter", wrap=False, raycastTarget=False, bold=True,
                                           autoSize=True, minFontSize=18, maxFontSize=28)]))
    return node(name, active=False, comps=[
        rect(sizeDelta=[180, 64]), {"type": "LayoutElement", "preferredHeight": 64, "flexibleWidth": 1},
        image(colour, cornerRadius=18), dict({"type": "Button"}, **TINTS),
        {"type": "ButtonFeedback"}, row(spacing=10)], children=kids)


def pack_panel():
    """While a pack is carried: its open, close and stock buttons, and what the aimed shelf says
    about it. It grows upwards from the top of the hold panel."""
    return node("PackPanel", active=False, comps=[
        rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 0], anchoredPosition=[0, 12], sizeDelta=[0, 0]),
        {"type": "VerticalLayoutGroup", "spacing": 10, "childAlignment": "LowerCenter", "childControlWidth": True,
         "childControlHeight": True, "childForceExpandWidth": True, "childForceExpandHeight": False},
        {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}], children=[
        notice("IncorrectShelf", "This shelf is for other goods", "#e05a47"),
        notice("NotSameProduct", "This shelf holds other goods", "#e05a47"),
        notice("ShelfFull", "This shelf is full", "#e08a2a"),
        notice("OutOfProduct", "The box is empty: throw it away", "#5b6b78"),
        notice("ArrangeHint", "Stock it into the free places", "#3fa39a"),
        node("Buttons", comps=[
            rect(sizeDelta=[380, 64]), {"type": "LayoutElement", "preferredHeight": 64, "minHeight": 64},
            {"type": "HorizontalLayoutGroup", "spacing": 10, "childControlWidth": True, "childControlHeight": True,
             "childForceExpandWidth": True, "childForceExpandHeight": True}], children=[
            pack_button("OpenButton", "Open box", "#dfe6ea"),
            pack_button("CloseButton", "Close box", "#dfe6ea"),
            pack_button("PutButton", "Stock shelf", YELLOW, key="E")]),
    ])


def interaction_hud():
    crosshair = node("Crosshair", comps=[rect(sizeDelta=[18, 18])], children=[
        node("Edge", comps=[fill(), image([0.05, 0.08, 0.1, 0.55], raycastTarget=False, fillMethod="Radial360")]),
        node("Dot", comps=[rect(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], sizeDelta=[10, 10]),
                           image("#ffffff", raycastTarget=False, fillMethod="Radial360")]),
    ])
    interaction = node("InteractionPanel", active=False, comps=[
        rect(anchoredPosition=[0, -150], sizeDelta=[540, 128]),
        image(PANEL, raycastTarget=False, cornerRadius=22)], children=[
        name_label(54, 40, 22, 40),
        node("TapHint", comps=[bottom_strip(14, 50), row()], children=[key_cap("E"), hint_label("Use", 240)]),
        node("HoldHint", comps=[bottom_strip(14, 50), row()], children=[
            key_cap("E"), hint_label("Hold to use", 240),
            node("Bar", comps=[
                rect(sizeDelta=[120, 14]), {"type": "LayoutElement", "preferredWidth": 120, "preferredHeight": 14},
                image([1, 1, 1, 0.22], raycastTarget=False, cornerRadius=7)], children=[
                node("Fill", comps=[fill(), image(YELLOW, raycastTarget=False, cornerRadius=7,
                                                  fillMethod="Horizontal", fillAmount=0)])])]),
        node("RewardedMark", active=False, comps=[
            rect(anchorMin=[1, 1], anchorMax=[1, 1], pivot=[1, 1], anchoredPosition=[-12, -12], sizeDelta=[64, 34]),
            image("#ffb020", raycastTarget=False, cornerRadius=10)], children=[
            node("Text", comps=[fill(), label("AD", 24, INK_DARK, wrap=False, raycastTarget=False, bold=True)])]),
        node("InteractButton", active=False, comps=[
            rect(anchorMin=[1, 0.5], anchorMax=[1, 0.5], pivot=[0, 0.5], anchoredPosition=[20, 0],
                 sizeDelta=[128, 128]),
            image(YELLOW, cornerRadius=64), {"type": "Button"}], children=[
            node("Text", comps=[fill(), label("Use", 32, INK_DARK, wrap=False, raycastTarget=False, bold=True)])]),
    ])
    hold = node("HoldPanel", active=False, comps=[
        rect(anchorMin=[1, 0], anchorMax=[1, 0], pivot=[1, 0], anchoredPosition=[-40, 110], sizeDelta=[380, 132]),
        image(PANEL, raycastTarget=False, cornerRadius=22)], children=[
        pack_panel(),
        name_label(44, 30, 18, 36),
        node("DropButton", comps=[
            rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], anchoredPosition=[0, 14], sizeDelta=[-36, 60]),
            image("#ff8a6b", cornerRadius=18), {"type": "Button"}, row()], children=[
            key_cap("G"),
            node("Label", comps=[rect(sizeDelta=[140, 46]),
                                 label("Throw", 32, "#ffffff", "MiddleLeft", wrap=False, raycastTarget=False,
                                       bold=True)])]),
    ])
    return {"name": "InteractionHUD", "components": [
        fill(),
        {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 12,
         "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5},
        {"type": "CanvasGroup", "ignoreParentGroups": True},
        {"type": "InteractionUIManager", "dotObject": "Crosshair", "interactInfoPanel": "InteractionPanel",
         "interactableObjectNameText": "InteractionPanel/Name",
         "interactDelayBarImage": "InteractionPanel/HoldHint/Bar/Fill",
         "tapToInteractInfoObject": "InteractionPanel/TapHint", "holdToInteractInfoObject": "InteractionPanel/HoldHint",
         "rewardedAdInfoObject": "InteractionPanel/RewardedMark",
         "interactButtonObject": "InteractionPanel/InteractButton",
         "tapToInteractText": "InteractionPanel/TapHint/Label", "holdToInteractText": "InteractionPanel/HoldHint/Label",
         "keyHintObjects": ["InteractionPanel/TapHint/KeyCap", "InteractionPanel/HoldHint/KeyCap",
                            "HoldPanel/DropButton/KeyCap", PACK + "Buttons/PutButton/KeyCap"]},
        # With the touch controls the hold panel goes above the movement joystick: the bottom
        # right is the look area, where a thumb on the throw button would also turn the view.
        {"type": "HoldUIManager", "holdPanel": "HoldPanel", "dropButton": "HoldPanel/DropButton",
         "holdingNameText": "HoldPanel/Name", "touchAnchor": [0, 0], "touchPosition": [40, 440]},
        {"type": "ProductsPackUIManager", "productsPackPanel": "HoldPanel/PackPanel",
         "buttonOpenThePack": PACK + "Buttons/OpenButton", "buttonCloseThePack": PACK + "Buttons/CloseButton",
         "buttonPutProductToShelf": PACK + "Buttons/PutButton", "IncorrectShelfObject": PACK + "IncorrectShelf",
         "arrangeProductsInfoObject": PACK + "ArrangeHint", "outOffProductInfoObject": PACK + "OutOfProduct",
         "shelfFullInfoObject": PACK + "ShelfFull", "NotSameProduct": PACK + "NotSameProduct"},
    ], "children": [crosshair, interaction, hold]}


# ---- the checkout ----------------------------------------------------------------------------
#
# The cashier-mode overlay and the register's screens are level objects (their buttons call the
# desk's managers by their level paths); the menu entry and the warning are templates.

CASH_PANEL = [0.07, 0.11, 0.15, 0.88]
CORAL = "#ff8a6b"
RED = "#e35d5b"
MINT = "#4fc995"
BILL = "#b9e3a6"
BILL_INK = "#1f4d2b"
# Hover brightens a button, a press darkens it.
TINTS = {"normalColor": [0.9, 0.9, 0.9, 1], "highlightedColor": [1, 1, 1, 1],
         "pressedColor": [0.68, 0.68, 0.68, 1], "disabledColor": [0.6, 0.6, 0.6, 0.6]}


def call(target, type_, method):
    return {"target": target, "type": type_, "method": method}


def button(name, text, colour, rt, calls, ink=INK_DARK, size=34, radius=20, active=None, children=None):
    return node(name, active=active, comps=[
        rt, image(colour, cornerRadius=radius), dict({"type": "Button", "onClick": calls}, **TINTS)],
        children=[node("Text", comps=[fill(), label(text, size, ink, wrap=False, bold=True, raycastTarget=False,
                                                    autoSize=True, minFontSize=16, maxFontSize=size)])]
        + (children or []))


def oriented(landscape, portrait):
    """The rectangle of a widget for a wide screen and for an upright one."""
    return {"type": "OrientationLayout", "landscape": landscape, "portrait": portrait}


def place(anchor, pivot, pos, size):
    return {"anchorMin": anchor, "anchorMax": anchor, "pivot": pivot, "anchoredPosition": pos, "sizeDelta": size}


def cashier_menu_option():
    """One entry of the checkout's item menu: the product's colour, name and price."""
    return {"name": "CashierMenuOption", "components": [
        rect(sizeDelta=[226, 104]),
        image("#ffffff", cornerRadius=16),
        dict({"type": "Button", "onClick": [call(".", "CashierMenuOption", "OnClickButton")]}, **TINTS),
        {"type": "CashierMenuOption", "button": ".", "iconImage": "Icon", "nameText": "Name", "priceText": "Price",
         "lockedGroup": "Locked"},
    ], "children": [
        node("Icon", comps=[rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], pivot=[0, 0.5], anchoredPosition=[10, 0],
                                 sizeDelta=[58, 58]),
                            image("#7cc6f2", raycastTarget=False, fillMethod="Radial360")]),
        node("Name", comps=[rect(anchorMin=[0, 0.42], anchorMax=[1, 1], offsetMin=[78, 0], offsetMax=[-8, -6]),
                            label("", 24, INK_DARK, "MiddleLeft", wrap=True, bold=True, raycastTarget=False,
                                  autoSize=True, minFontSize=14, maxFontSize=24)]),
        node("Price", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 0.42], offsetMin=[78, 6], offsetMax=[-8, 0]),
                             label("", 30, "#2e7d32", "MiddleLeft", wrap=False, bold=True, raycastTarget=False)]),
        # Dims the entry; the word sits where the price would, clear of the name.
        node("Locked", active=False, comps=[fill(), image([0.1, 0.12, 0.15, 0.55], raycastTarget=False,
                                                          cornerRadius=16)], children=[
            node("Text", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 0.42], offsetMin=[78, 6], offsetMax=[-8, 0]),
                                label("LOCKED", 22, "#ffffff", "MiddleLeft", wrap=False, bold=True,
                                      raycastTarget=False)])]),
    ]}


def cashier_warning():
    """A short warning on the checkout overlay; it goes by itself."""
    return {"name": "CashierWarning", "components": [
        rect(anchorMin=[0, 0.5], anchorMax=[1, 0.5], sizeDelta=[0, 70]),  # as wide as its place
        image(RED, raycastTarget=False, cornerRadius=35),
    ], "children": [
        node("Text", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[20, 0], offsetMax=[-20, 0]),
                            label("", 32, "#ffffff", wrap=False, bold=True, raycastTarget=False, autoSize=True,
                                  minFontSize=18, maxFontSize=32)])]}


def menu_panel(prefix):
    pages = []
    for i in range(4):
        pages.append(node("Page%d" % i, active=i == 0, comps=[fill()], children=[
            node("Entries", comps=[fill(), {"type": "GridLayoutGroup", "cellSize": [226, 104], "spacing": [12, 12],
                                            "constraint": "Flexible", "childAlignment": "UpperCenter"}])]))
    return node("Menu", active=False, comps=[
        # Wide and low on a wide screen (three entries a row, two rows): clear of the tray below it,
        # even on a short phone held sideways.
        rect(), oriented(place([0, 1], [0, 1], [24, -124], [734, 404]),
                         place([0.5, 0], [0.5, 0], [0, 24], [1030, 440])),
        image(CASH_PANEL, cornerRadius=26),
        # On while a typed order is served: its items are scanned or ticked, not picked here.
        {"type": "CanvasGroup", "enabled": False, "alpha": 0.9, "interactable": False, "blocksRaycasts": True},
    ], children=[
        node("Title", comps=[rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0, 1], anchoredPosition=[20, -16],
                                  sizeDelta=[-190, 56]),
                             label("TOILET PAPER", 32, YELLOW, "MiddleLeft", wrap=False, bold=True,
                                   raycastTarget=False, autoSize=True, minFontSize=18, maxFontSize=32)]),
        button("BackButton", "Back", "#d8dee9",
               rect(anchorMin=[1, 1], anchorMax=[1, 1], pivot=[1, 1], anchoredPosition=[-16, -16], sizeDelta=[140, 58]),
               [call(prefix, "CashierUIManager", "OnClickCashierMenuOptionBack")], size=28, active=False),
        node("Pages", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[14, 92], offsetMax=[-14, -86])],
             children=pages),
        node("Footer", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], anchoredPosition=[0, 14],
                                   sizeDelta=[-28, 66]),
                              image([1, 1, 1, 0.1], raycastTarget=False, cornerRadius=16)], children=[
            node("Label", comps=[rect(anchorMin=[0, 0], anchorMax=[0.55, 1], offsetMin=[18, 0], offsetMax=[0, 0]),
                                 label("Running total", 28, HINT, "MiddleLeft", wrap=False, raycastTarget=False)]),
            node("Sum", comps=[rect(anchorMin=[0.5, 0], anchorMax=[1, 1], offsetMin=[0, 0], offsetMax=[-18, 0]),
                               label("$0.00", 40, YELLOW, "MiddleRight", wrap=False, bold=True, raycastTarget=False)]),
        ]),
    ])


MONEY = [("Cash50", "$50", 5000), ("Cash20", "$20", 2000), ("Cash10", "$10", 1000), ("Cash5", "$5", 500),
         ("Cash1", "$1", 100), ("Cent50", "50¢", 50), ("Cent25", "25¢", 25), ("Cent10", "10¢", 10),
         ("Cent5", "5¢", 5), ("Cent1", "1¢", 1)]
COIN_COLOURS = {"Cent50": "#f2c94c", "Cent25": "#dfe6eb", "Cent10": "#dfe6eb", "Cent5": "#dfe6eb",
                "Cent1": "#e3a06b"}


def money_button(desk, name, text):
    coin = name.startswith("Cent")
    colour = COIN_COLOURS[name] if coin else BILL
    return button(name + "Button", text, colour, rect(sizeDelta=[188, 92]),
                  [call(desk, "CashCheckoutManager", "Give" + name)], ink=INK_DARK if coin else BILL_INK, size=40,
                  radius=46 if coin else 12)


def money_row(desk, name, kinds, landscape, portrait):
    return node(name, comps=[
        rect(), oriented(landscape, portrait),
        {"type": "GridLayoutGroup", "cellSize": [188, 92], "spacing": [12, 12], "constraint": "Flexible",
         "childAlignment": "UpperCenter"}], children=[money_button(desk, n, t) for n, t, _ in kinds])


def cash_panel(desk):
    bills, coins = MONEY[:5], MONEY[5:]
    return node("CashPanel", active=False, comps=[
        rect(), oriented(place([0, 0.5], [0, 0.5], [24, -30], [600, 780]),
                         place([0.5, 0], [0.5, 0], [0, 24], [1030, 470])),
        image(CASH_PANEL, cornerRadius=26),
    ], children=[
        node("Info", comps=[rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], anchoredPosition=[0, -14],
                                 sizeDelta=[-28, 100]),
                            image([1, 1, 1, 0.1], raycastTarget=False, cornerRadius=16)], children=[
            node("Text", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[16, 6], offsetMax=[-16, -6]),
                                label("", 30, "#ffffff", wrap=True, raycastTarget=False, autoSize=True,
                                      minFontSize=16, maxFontSize=30)])]),
        money_row(desk, "Bills", bills, place([0, 1], [0, 1], [14, -128], [280, 520]),
                  place([0.5, 1], [0.5, 1], [0, -128], [1002, 92])),
        money_row(desk, "Coins", coins, place([1, 1], [1, 1], [-14, -128], [280, 520]),
                  place([0.5, 1], [0.5, 1], [0, -232], [1002, 92])),
        button("ClearButton", "Clear desk", "#d8dee9",
               rect(anchorMin=[0, 0], anchorMax=[0.5, 0], pivot=[0, 0], offsetMin=[14, 14], offsetMax=[-6, 106]),
               [call(desk, "CashCheckoutManager", "ResetAllMoneys")], size=34),
        button("GiveButton", "Give change", MINT,
               rect(anchorMin=[0.5, 0], anchorMax=[1, 0], pivot=[1, 0], offsetMin=[6, 14], offsetMax=[-14, 106]),
               [call(desk, "CashCheckoutManager", "CompletePayment")], ink="#0f3324", size=34),
    ])


KEYS = ["1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "⌫"]
KEY_METHODS = {".": "AddDot", "⌫": "RemoveInput"}


def card_panel(desk):
    keys = [button("Key" + ({".": "Dot", "⌫": "Delete"}.get(k, k)), k, "#ffffff" if k not in KEY_METHODS else "#d8dee9",
                   rect(sizeDelta=[136, 96]),
                   [call(desk, "CardCheckoutManager", KEY_METHODS.get(k, "Add" + k))], size=44, radius=16)
            for k in KEYS]
    return node("CardPanel", active=False, comps=[
        rect(), oriented(place([0, 0.5], [0, 0.5], [24, -30], [470, 800]),
                         place([0.5, 0], [0.5, 0], [0, 24], [470, 800])),
        image(CASH_PANEL, cornerRadius=26),
    ], children=[
        node("Info", comps=[rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], anchoredPosition=[0, -14],
                                 sizeDelta=[-28, 64]),
                            label("Charge $0.00", 36, YELLOW, wrap=False, bold=True, raycastTarget=False)]),
        node("Display", comps=[rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], anchoredPosition=[0, -90],
                                    sizeDelta=[-28, 100]),
                               image("#0d2230", raycastTarget=False, cornerRadius=16)], children=[
            node("Text", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[20, 0], offsetMax=[-20, 0]),
                                label("", 60, "#9be7ff", "MiddleRight", wrap=False, bold=True,
                                      raycastTarget=False)])]),
        node("Keys", comps=[rect(anchorMin=[0.5, 1], anchorMax=[0.5, 1], pivot=[0.5, 1], anchoredPosition=[0, -206],
                                 sizeDelta=[432, 420]),
                            {"type": "GridLayoutGroup", "cellSize": [136, 96], "spacing": [12, 12],
                             "constraint": "FixedColumnCount", "constraintCount": 3}], children=keys),
        button("ChargeButton", "Charge card", MINT,
               rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], offsetMin=[14, 14], offsetMax=[-14, 120]),
               [call(desk, "CardCheckoutManager", "CompletePayment")], ink="#0f3324", size=40),
    ])


def no_more_customers(prefix):
    return node("NoMoreCustomers", active=False, comps=[
        rect(anchoredPosition=[0, 60], sizeDelta=[760, 330]),
        image(CASH_PANEL, cornerRadius=30)], children=[
        node("Title", comps=[rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], anchoredPosition=[0, -30],
                                  sizeDelta=[-60, 60]),
                             label("Nobody is waiting", 46, YELLOW, wrap=False, bold=True, raycastTarget=False)]),
        node("Text", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[40, 130], offsetMax=[-40, -100]),
                            label("Customers queue here while the shop is open.", 30, "#ffffff", wrap=True,
                                  raycastTarget=False)]),
        # Its own way out: the leave button hides while this shows.
        button("LeaveButton", "Leave desk", YELLOW,
               rect(anchorMin=[0.5, 0], anchorMax=[0.5, 0], pivot=[0.5, 0], anchoredPosition=[0, 30],
                    sizeDelta=[320, 92]),
               [call(prefix, "CashierUIManager", "OnClickLeaveButton")], size=38),
    ])


def cashier_canvas(prefix, desk):
    """The overlay of cashier mode, a level object at `prefix`; `desk` is the desk's managers."""
    o = prefix + "/Overlay/"
    overlay = node("Overlay", active=False, comps=[fill()], children=[
        # Between the decline and leave buttons on a wide screen, below them on an upright one.
        node("Hint", comps=[rect(), oriented(place([0.5, 1], [0.5, 1], [0, -24], [820, 72]),
                                             place([0.5, 1], [0.5, 1], [0, -124], [1030, 72])),
                            image(PANEL, raycastTarget=False, cornerRadius=36)], children=[
            node("Text", comps=[rect(anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[24, 0], offsetMax=[-24, 0]),
                                label("", 32, HINT, wrap=False, raycastTarget=False, autoSize=True, minFontSize=16,
                                      maxFontSize=32)])]),
        menu_panel(prefix),
        button("PaymentButton", "Take cash", YELLOW, rect(sizeDelta=[300, 104]),
               [call(prefix, "CashierUIManager", "OnClickContinueWithCheckout")], size=40, radius=52, active=False),
        cash_panel(desk),
        card_panel(desk),
        # Right of the menu and the payment panels on a wide screen, clear of their controls; on an
        # upright one below the sign over the counter, above the customers.
        node("Warnings", comps=[rect(), oriented(place([0.5, 1], [0.5, 1], [140, -116], [600, 70]),
                                                 place([0.5, 1], [0.5, 1], [0, -440], [760, 70]))]),
        no_more_customers(prefix),
        button("DeclineButton", "Decline order", RED,
               rect(anchorMin=[0, 1], anchorMax=[0, 1], pivot=[0, 1], anchoredPosition=[24, -24],
                    sizeDelta=[290, 84]),
               [call(prefix, "CashierUIManager", "OnClickDeclineOrderButton")], ink="#ffffff", size=32, active=False),
        button("ExitButton", "Leave desk", CORAL,
               rect(anchorMin=[1, 1], anchorMax=[1, 1], pivot=[1, 1], anchoredPosition=[-24, -24],
                    sizeDelta=[250, 84]),
               [call(prefix, "CashierUIManager", "OnClickLeaveButton")], ink="#ffffff", size=32),
    ])
    manager = {
        "type": "CashierUIManager", "overlay": o[:-1], "menuSelectPanel": o + "Menu",
        "menuSelectTypePanels": [o + "Menu/Pages/Page%d" % i for i in range(4)],
        "menuSelectTypePanelUIElementsListParents": [o + "Menu/Pages/Page%d/Entries" % i for i in range(4)],
        "menuSelectTypeTitles": ["TOILET PAPER", "TOILETS", "SOAP", "SINKS"],
        "menuTitleText": o + "Menu/Title", "menuPaymentText": o + "Menu/Footer/Sum",
        "cashierMenuOptionUIElementTemplate": "CashierMenuOption", "backButtonObject": o + "Menu/BackButton",
        "paymentPanel": o + "PaymentButton", "paymentButtonRectTransform": o + "PaymentButton",
        "paymentButtonText": o + "PaymentButton/Text",
        "cashCheckoutPanel": o + "CashPanel", "cardCheckoutPanel": o + "CardPanel",
        "cashInfoText": o + "CashPanel/Info/Text", "cardInfoText": o + "CardPanel/Info",
        "warningInfoText": "CashierWarning", "warningParent": o + "Warnings",
        "noMoreCustomerInfoObject": o + "NoMoreCustomers", "exitButton": o + "ExitButton",
        "declineOrderButton": o + "DeclineButton", "hintText": o + "Hint/Text"}
    return node("CashierCanvas", comps=[
        fill(),
        {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 20,
         "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5},
        {"type": "CanvasGroup", "ignoreParentGroups": True},
        manager,
    ], children=[overlay])


# ---- the register's screens (a world-space canvas, 1 unit = 1 mm) -----------------------------

SCREEN = [320, 200]
SCREEN_BG = "#0d2230"
SCREEN_INK = "#9be7ff"


def screen_text(name, s, size, colour, align="MiddleCenter", **r):
    return node(name, comps=[rect(**r), label(s, size, colour, align, wrap=False, raycastTarget=False)])


def register_line(p, i):
    y = -46 - 25 * i
    me = p + "Order/List/Line%d/" % i
    return node("Line%d" % i, active=False, comps=[
        rect(anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], anchoredPosition=[0, y], sizeDelta=[-24, 23]),
        {"type": "MenuOptionUIElement", "nameText": me + "Name", "iconImage": me + "Icon",
         "markIconObject": me + "Tick"},
    ], children=[
        node("Icon", comps=[rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], pivot=[0, 0.5], sizeDelta=[16, 16]),
                            image("#7cc6f2", raycastTarget=False)]),
        screen_text("Name", "", 18, "#ffffff", "MiddleLeft", anchorMin=[0, 0], anchorMax=[1, 1], offsetMin=[24, 0],
                    offsetMax=[-30, 0]),
        node("Tick", active=False, comps=[rect(anchorMin=[1, 0.5], anchorMax=[1, 0.5], pivot=[1, 0.5],
                                               sizeDelta=[22, 22]),
                                          image("#4fc995", raycastTarget=False)], children=[
            screen_text("Mark", "✓", 18, "#0d2230", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])]),
    ])


def register_screen(prefix, pos, rot):
    """The cash register's screens, a level object at `prefix` facing the cashier."""
    p = prefix + "/"

    def panel(name, children):
        return node(name, active=False, comps=[fill()], children=children)

    def row(name, title, y, value_name):
        return [screen_text(name + "Label", title, 24, SCREEN_INK, "MiddleLeft", anchorMin=[0, 1], anchorMax=[0.5, 1],
                            pivot=[0, 1], anchoredPosition=[14, y], sizeDelta=[0, 34]),
                screen_text(value_name, "0.00", 30, "#ffffff", "MiddleRight", anchorMin=[0.5, 1], anchorMax=[1, 1],
                            pivot=[1, 1], anchoredPosition=[-14, y], sizeDelta=[0, 34])]

    idle = panel("Idle", [
        screen_text("Title", "FLUSHMART", 40, YELLOW, anchoredPosition=[0, 26], sizeDelta=[300, 50]),
        screen_text("Sub", "Next customer, please!", 20, SCREEN_INK, anchoredPosition=[0, -26], sizeDelta=[300, 30])])
    order = panel("Order", [
        screen_text("Title", "ORDER", 22, YELLOW, "MiddleLeft", anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1],
                    anchoredPosition=[0, -10], sizeDelta=[-24, 28]),
        node("List", comps=[fill()], children=[register_line(p, i) for i in range(6)])])
    payment = panel("Payment", [
        screen_text("Label", "TO PAY", 22, SCREEN_INK, anchoredPosition=[0, 40], sizeDelta=[300, 30]),
        screen_text("Total", "Total: $0.00", 36, "#ffffff", anchoredPosition=[0, -10], sizeDelta=[300, 50])])
    cash = panel("Cash", [screen_text("Title", "CASH", 22, YELLOW, "MiddleLeft", anchorMin=[0, 1], anchorMax=[1, 1],
                                      pivot=[0.5, 1], anchoredPosition=[0, -8], sizeDelta=[-24, 28])]
                 + row("Given", "Given", -38, "Given") + row("Total", "Total", -76, "Total")
                 + row("Change", "Change", -114, "Change") + row("OnDesk", "On desk", -152, "OnDesk"))
    card = panel("Card", [
        screen_text("Title", "CARD", 22, YELLOW, anchoredPosition=[0, 60], sizeDelta=[300, 30]),
        screen_text("Total", "$0.00", 44, "#ffffff", anchoredPosition=[0, 4], sizeDelta=[300, 56]),
        screen_text("Sub", "Type it on the keypad", 22, SCREEN_INK, anchoredPosition=[0, -54], sizeDelta=[300, 30])])
    manager = {
        "type": "CashierWorldUIManager", "idlePanel": p + "Idle", "customersOrderPanel": p + "Order",
        "customerOrderUIElementsParent": p + "Order/List",
        "customerOrderUIElements": [p + "Order/List/Line%d" % i for i in range(6)],
        "paymentPanel": p + "Payment", "paymentText": p + "Payment/Total",
        "cashCheckoutPanel": p + "Cash", "paidValueText": p + "Cash/Given", "correctPaymentText": p + "Cash/Total",
        "changeValueText": p + "Cash/Change", "givingValueText": p + "Cash/OnDesk",
        "givingValueCorrectColor": "#4fc995", "givingValueWrongColor": "#ff7a6e",
        "cardCheckoutPanel": p + "Card", "correctPaymentForCardText": p + "Card/Total"}
    return node("RegisterScreen", pos=pos, rot=rot, scale=0.001, comps=[
        rect(sizeDelta=SCREEN),
        {"type": "Canvas", "renderMode": "WorldSpace"},
        manager,
    ], children=[node("Back", comps=[fill(), image(SCREEN_BG, raycastTarget=False)]), idle, order, payment, cash, card])


def main():
    write_json("levels/Boot.json", boot_level())
    write_json("templates/InteractionHUD.json", interaction_hud())
    write_json("templates/CashierMenuOption.json", cashier_menu_option())
    write_json("templates/CashierWarning.json", cashier_warning())


if __name__ == "__main__":
    main()
