#!/usr/bin/env python3
"""Writes the catalog records under content/catalog/ and the two records under
content/Game Resources/. Run from anywhere: python3 scripts/level/make_catalog.py

File names carry a number so the folder order (which is the order the shop pages list) is the
order below.
"""
import os
import shutil

from content import (CONTENT, EXPAND, FEE_SINK, FEE_TOILET, FURNITURE, PROD, PRODUCTS, PROP, TOILETS, rec,
                     write_json)

PROPERTIES = [
    # The first entry is what the guided first game unlocks: locked, cheap, no requirements.
    dict(key="soft", ID="prop_soft_touch", name="Soft Touch Paper", price=100, icon="icons/prop_soft_touch"),
    dict(key="basics", ID="prop_shop_basics", name="Shop Basics", price=0, default=True, icon="icons/prop_basics"),
    dict(key="citrus", ID="prop_citrus_foam", name="Citrus Foam Soap", price=250, level=2, needs="soft",
         icon="icons/prop_citrus_foam"),
    dict(key="deluxe", ID="prop_deluxe_cabin", name="Deluxe Cabins", price=400, level=3, icon="icons/prop_deluxe_cabin"),
    dict(key="bamboo", ID="prop_bamboo_cloud", name="Bamboo Cloud Paper", price=600, level=4, expand=1, needs="soft",
         icon="icons/prop_bamboo_cloud"),
    dict(key="marble", ID="prop_marble_sink", name="Marble Sinks", price=700, level=5, needs="deluxe",
         icon="icons/prop_marble_sink"),
    dict(key="lavender", ID="prop_lavender_cream", name="Lavender Cream Soap", price=900, level=6, expand=2,
         needs="citrus", icon="icons/prop_lavender_cream"),
    dict(key="decor", ID="prop_showroom_decor", name="Showroom Decor", price=1200, level=7,
         icon="icons/prop_showroom_decor"),
]

EXPANSIONS = [
    dict(key="hall", ID="expand_side_hall", name="Side Hall", price=500, level=2,
         desc="Knock through to the back lot and make room for more cabins."),
    dict(key="back", ID="expand_back_room", name="Back Room", price=1200, level=4, needs="hall",
         desc="A quiet back room for a proper washroom corner."),
]

# Orders that go straight to the checkout (the first one is used by the guided first game).
COUNTER_ORDERS = [
    dict(file="01_QuickRoll", ID="order_quick_roll", name="Quick Roll", products=["paper_everyday"], exp=5),
    dict(file="02_FreshHands", ID="order_fresh_hands", name="Fresh Hands", products=["soap_meadow"], exp=5),
    dict(file="03_HomeRestock", ID="order_home_restock", name="Home Restock",
         products=["paper_everyday", "paper_everyday", "soap_meadow"], exp=8),
    dict(file="04_SoftSunday", ID="order_soft_sunday", name="Soft Sunday",
         products=["paper_soft_touch", "soap_citrus_foam"], exp=10),
]

# The customers' own order records: one per customer that can be active at once (cabins + 2),
# kept apart from the checkout orders so the counter never draws them. Each pool has room for
# eight cabins; the two template records go on the customer templates.
POOL_SIZE = 10


def main():
    cat = os.path.join(CONTENT, "catalog")
    if os.path.isdir(cat):
        shutil.rmtree(cat)

    for p in PROPERTIES:
        d = {"type": "UnlockablePropertyData", "ID": p["ID"], "isUnlockedAsDefault": p.get("default", False),
             "UnlockDisplayName": p["name"], "UnlockPrice": p["price"], "UnlockIconSprite": p["icon"],
             "RequirementLevel": p.get("level", 0), "RequirementExpandLevel": p.get("expand", 0)}
        if p.get("needs"):
            d["RequirementUnlockablePropertyData"] = PROP[p["needs"]]
        write_json(PROP[p["key"]] + ".json", d)

    for e in EXPANSIONS:
        d = {"type": "ExpandData", "ID": e["ID"], "RequirementLevel": e["level"], "UnlockDisplayName": e["name"],
             "UnlockDescription": e["desc"], "UnlockPrice": e["price"]}
        if e.get("needs"):
            d["RequirementExpandData"] = EXPAND[e["needs"]]
        write_json(EXPAND[e["key"]] + ".json", d)

    for p in PRODUCTS:
        d = {"type": "ProductData", "ID": p["ID"], "Type": p["Type"], "Template": p["template"],
             "RequirementLevel": p["level"], "RequirementExpandLevel": p["expand"],
             "AnyRequirementUnlockablePropertyDatas": [PROP[p["prop"]]],
             "AnyRequirementOrderDatas": [rec("OrderDatas", o["file"]) for o in COUNTER_ORDERS
                                          if p["ID"] in o["products"]],
             "CompareName": p["compare"],
             "BuyPrice": p["buy"], "sellPrice": p["sell"], "SellPriceMultiplier": 1,
             "DisplayName": p["name"], "DisplayIcon": "icons/" + p["ID"], "DisplayDescription": p["desc"],
             "PackTemplate": p["pack_template"], "DisplayColor": p["band"]}
        if p["kind"] in ("soap", "refill"):
            d["SoapMaterial"] = p["band"]
        if p.get("expand_data"):
            d["RequirementExpandData"] = EXPAND[p["expand_data"]]
        write_json(p["path"] + ".json", d)
    # The fee products a cabin and a sink sell, and the toilets a cabin holds.
    write_json(FEE_TOILET + ".json", {
        "type": "ProductData", "ID": "Toilet", "Type": 1, "CompareName": "Toilet Visit",
        "AnyRequirementUnlockablePropertyDatas": [PROP["basics"]], "BuyPrice": 0, "sellPrice": 2.0,
        "SellPriceMultiplier": 1, "DisplayName": "Toilet Visit", "DisplayIcon": "icons/fee_toilet",
        "DisplayDescription": "One visit to a clean cabin, paper included."})
    write_json(FEE_SINK + ".json", {
        "type": "ProductData", "ID": "Sink", "Type": 3, "CompareName": "Hand Wash",
        "AnyRequirementUnlockablePropertyDatas": [PROP["basics"]], "BuyPrice": 0, "sellPrice": 1.0,
        "SellPriceMultiplier": 1, "DisplayName": "Hand Wash", "DisplayIcon": "icons/fee_sink",
        "DisplayDescription": "Warm water, a pump of soap and a friendly mirror."})
    for t in TOILETS:
        write_json(t["path"] + ".json", {
            "type": "ProductData", "ID": t["ID"], "Type": 1, "Template": t["template"],
            "RequirementLevel": t["level"], "AnyRequirementUnlockablePropertyDatas": [PROP[t["prop"]]],
            "CompareName": t["compare"], "BuyPrice": t["buy"], "sellPrice": t["buy"], "SellPriceMultiplier": 1,
            "DisplayName": t["name"], "DisplayIcon": "icons/" + t["ID"], "DisplayDescription": t["desc"],
            "PackTemplate": t["pack_template"], "DisplayColor": t["seat"] if t["seat"] != "#ffffff" else "#7cc6f2"})

    for f in FURNITURE:
        d = {"type": "FurnitureData", "ID": f["ID"], "Template": f["template"], "BuyPrice": f["buy"],
             "IncomeMultipler": f.get("income", 0), "RequirementLevel": f["level"], "RequirementExpandLevel": 0,
             "TypeOfFurniture": f["type"],
             "AnyRequirementUnlockablePropertyDatas": [PROP[f["prop"]]] if f.get("prop") else [],
             "DisplayName": f["name"], "DisplayIcon": "icons/" + f["ID"], "DisplayDescription": f["desc"],
             "PackTemplate": f["pack_template"]}
        if f.get("sells"):
            d["sellProductData"] = f["sells"]
        write_json(f["path"] + ".json", d)

    for o in COUNTER_ORDERS:
        write_json(rec("OrderDatas", o["file"]) + ".json", {
            "type": "CustomerOrderData", "ID": o["ID"], "orderType": 0,
            "ProductDatas": [PROD[p]["path"] for p in o["products"]],
            "WorkerProcessDuration": 5, "CustomerProcessDuration": 4, "expgain": o["exp"],
            "UnlockDisplayName": o["name"], "UnlockPrice": 0, "DisplayName": o["name"],
            "MenuBannerTexture": "banners/" + o["ID"]})

    for kind, type_value, label in (("Market", 1, "Shopping Trip"), ("Visit", 2, "Quick Visit")):
        for i in range(POOL_SIZE + 1):
            name = "%s_%02d" % (kind, i) if i else "%s_Template" % kind
            write_json(rec("CustomerOrders", name) + ".json", {
                "type": "CustomerOrderData", "ID": ("%s_%s" % (kind, name.split("_")[1])).lower(),
                "orderType": type_value, "ProductDatas": [], "WorkerProcessDuration": 5,
                "CustomerProcessDuration": 4, "expgain": 5, "UnlockDisplayName": label, "UnlockPrice": 0,
                "DisplayName": label})

    write_json("Game Resources/Game Settings Data.json", {
        "type": "GameSettingsData", "ignoreUITouches": True, "turnSensitivity": 0.1, "skipReadyState": True,
        "initialInterstitialDuration": 0, "interstitialInterval": 0,
        "rendererFeatures": ["Outline Highlight", "Soft Shadows", "Warm Ambience"]})
    write_json("Game Resources/Notifications.json", {
        "type": "NotificationsData", "notifications": [
            {"title": "The rolls are restless",
             "description": "Your shelves could use a little love. Pop back in!", "deliveryTimeInMinutes": 240},
            {"title": "Boxes at the door",
             "description": "Your delivery is stacked up outside the shop.", "deliveryTimeInMinutes": 1440},
            {"title": "A brand new day",
             "description": "Customers are strolling down your street. Time to open up!",
             "deliveryTimeInMinutes": 4320},
        ]})


if __name__ == "__main__":
    main()
