#!/usr/bin/env python3
"""Writes the screens that are not part of the shop's world: the boot stage with its loading
screen (content/levels/Boot.json) and the interaction HUD template (what the crosshair points
at, the hold panel and their buttons).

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
                            "HoldPanel/DropButton/KeyCap"]},
        # With the touch controls the hold panel goes above the movement joystick: the bottom
        # right is the look area, where a thumb on the throw button would also turn the view.
        {"type": "HoldUIManager", "holdPanel": "HoldPanel", "dropButton": "HoldPanel/DropButton",
         "holdingNameText": "HoldPanel/Name", "touchAnchor": [0, 0], "touchPosition": [40, 440]},
    ], "children": [crosshair, interaction, hold]}


def main():
    write_json("levels/Boot.json", boot_level())
    write_json("templates/InteractionHUD.json", interaction_hud())


if __name__ == "__main__":
    main()
