// One walk of the widget tree and the lookups by name built on it; the engine, the scripted runner and the
// web test hooks all find widgets through these.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Element.h"

namespace ui {

enum class Visit { Continue, SkipChildren, Stop };

// Depth-first from `root` in drawing order: a parent before its children, children in order.
// Returns false when a visit answered Stop.
bool walk(Element& root, const std::function<Visit(Element&)>& visit);

// Every element called `name`, shown or not, in tree order.
std::vector<Element*> elementsNamed(Element& root, const std::string& name);

// What a player can tap under that name, shown ones only, in tree order: buttons by the operation they
// call or by name, text fields and tap-blocking panels by name.
std::vector<Element*> controlsNamed(Element& root, const std::string& name);

// The button or text field a tap on `hit` goes to: the nearest such ancestor, else `hit` itself.
Element* controlOf(Element* hit);

// Labels and text fields hold text; textOf is empty for any other element.
bool hasText(const Element& e);
std::string textOf(const Element& e);

} // namespace ui
