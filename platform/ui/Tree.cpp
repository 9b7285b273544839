// The tree walk and the lookups by name.
#include "platform/ui/Tree.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace ui {
namespace {
Visit walkFrom(Element& e, const std::function<Visit(Element&)>& visit) {
    Visit v = visit(e);
    if (v != Visit::Continue) return v == Visit::Stop ? Visit::Stop : Visit::Continue;
    // Children by index: a visit may not edit the tree (the canvas refuses it), but the list is re-read
    // each step so a misuse fails on the guard rather than on a dangling iterator.
    for (size_t i = 0; i < e.children().size(); ++i)
        if (walkFrom(*e.children()[i], visit) == Visit::Stop) return Visit::Stop;
    return Visit::Continue;
}
} // namespace

bool walk(Element& root, const std::function<Visit(Element&)>& visit) {
    return walkFrom(root, visit) != Visit::Stop;
}

std::vector<Element*> elementsNamed(Element& root, const std::string& name) {
    std::vector<Element*> found;
    walk(root, [&](Element& e) {
        if (e.name() == name) found.push_back(&e);
        return Visit::Continue;
    });
    return found;
}

std::vector<Element*> controlsNamed(Element& root, const std::string& name) {
    std::vector<Element*> found;
    if (!root.isShown()) return found;
    walk(root, [&](Element& e) {
        if (!e.active()) return Visit::SkipChildren; // nothing under a hidden element is shown
        auto* b = dynamic_cast<Button*>(&e);
        bool match = (b && b->operation() == name) ||
                     ((b || dynamic_cast<TextField*>(&e) || e.raycastTarget()) && e.name() == name);
        if (match) found.push_back(&e);
        return Visit::Continue;
    });
    return found;
}

Element* controlOf(Element* hit) {
    for (Element* e = hit; e; e = e->parent())
        if (dynamic_cast<Button*>(e) || dynamic_cast<TextField*>(e)) return e;
    return hit;
}

bool hasText(const Element& e) {
    return dynamic_cast<const Label*>(&e) || dynamic_cast<const TextField*>(&e);
}

std::string textOf(const Element& e) {
    if (auto* l = dynamic_cast<const Label*>(&e)) return l->text();
    if (auto* t = dynamic_cast<const TextField*>(&e)) return t->text();
    return {};
}

} // namespace ui
