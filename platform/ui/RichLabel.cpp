// The rich label copies as itself.
#include "platform/ui/RichLabel.h"

namespace ui {

ElementPtr RichLabel::cloneSelf() const {
    auto e = std::make_shared<RichLabel>(name());
    copyLabelTo(*e);
    return e;
}

} // namespace ui
