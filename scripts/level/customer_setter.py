"""The level designer's switch for who comes to the shop: sets the order record every customer
template carries and tells the customers manager (necessaryCustomerCountCalculateType).

  SIMULATOR_TYPE = 1: every customer shops (the market order record),
                   2: every customer visits a cabin and a sink (the visit order record),
                   anything else: no template carries an order (they order at the checkout).

The templates (make_templates.py) and the level (make_level.py) both read it, so re-run both
after changing it. The game itself accepts any mix of templates.
"""

SIMULATOR_TYPE = 1

MARKET_ORDER = "catalog/CustomerOrders/Market_Template"
VISIT_ORDER = "catalog/CustomerOrders/Visit_Template"


def order_record(simulator_type=None):
    """The order record the customer templates carry (None: no record)."""
    t = SIMULATOR_TYPE if simulator_type is None else simulator_type
    return {1: MARKET_ORDER, 2: VISIT_ORDER}.get(t)


def apply_simulator_type(customer_components, manager_component, simulator_type=None):
    """Sets the order record on each template's Customer component and the manager's type."""
    t = SIMULATOR_TYPE if simulator_type is None else simulator_type
    record = order_record(t)
    for c in customer_components:
        if record:
            c["OrderData"] = record
        else:
            c.pop("OrderData", None)
    if manager_component is not None:
        manager_component["necessaryCustomerCountCalculateType"] = t
