// Every widget of the retained tree, for screens and the game: one include.
#pragma once
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextLook.h"
#include "platform/ui/Tree.h"
