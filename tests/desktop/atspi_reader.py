"""Reads a program's accessible objects over AT-SPI, as a screen reader does; run on the
session bus that DBUS_SESSION_BUS_ADDRESS names, with the accessibility bus up on it.

    atspi_reader.py tree APP          prints the tree of the application named APP as JSON:
                                      [{"role", "role_name", "name", "description", "labelled_by",
                                        "value", "depth"}, ...]
    atspi_reader.py listen APP TEXT S prints, as JSON, each change of an object's description
                                      in APP until one starts with TEXT and S seconds more
                                      have passed (or 90 s in all)
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def application(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            return app
    return None


def labels(obj):
    found = []
    for relation in obj.get_relation_set() or []:
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            for i in range(relation.get_n_targets()):
                found.append(relation.get_target(i).get_name())
    return found


def value(obj):
    try:
        return obj.get_current_value() if "Value" in obj.get_interfaces() else None
    except (GLib.Error, AttributeError):
        return None


def tree(obj, depth=0, out=None):
    out = [] if out is None else out
    out.append({"role": obj.get_role_name(), "role_name": obj.get_localized_role_name(),
                "name": obj.get_name(),
                "description": obj.get_description(), "labelled_by": labels(obj),
                "value": value(obj), "depth": depth})
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        if child is not None:
            tree(child, depth + 1, out)
    return out


def listen(name, text, after):
    events = []
    loop = GLib.MainLoop()

    def changed(event):
        try:
            app = event.source.get_application().get_name()
        except GLib.Error:
            return
        if app != name:
            return
        description = event.source.get_description()
        seen = any(e["description"].startswith(text) for e in events)
        events.append({"role_name": event.source.get_localized_role_name(),
                       "description": description})
        if description.startswith(text) and not seen:
            GLib.timeout_add(int(after * 1000), loop.quit)

    listener = Atspi.EventListener.new(changed)
    listener.register("object:property-change:accessible-description")
    GLib.timeout_add(90000, loop.quit)
    # Ready: the caller may now let the time run on.
    print("listening", flush=True)
    loop.run()
    return events


def main():
    mode, name = sys.argv[1], sys.argv[2]
    if mode == "tree":
        app = application(name)
        print(json.dumps(tree(app) if app is not None else None))
    else:
        print(json.dumps(listen(name, sys.argv[3], float(sys.argv[4]))), flush=True)


if __name__ == "__main__":
    main()
