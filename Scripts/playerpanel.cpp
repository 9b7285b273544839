// Copies of the row template find their own label and button again.
#include "Scripts/playerpanel.h"

ui::ElementPtr playerpanel::cloneSelf() const {
    auto e = std::make_shared<playerpanel>(name());
    copyBaseTo(*e);
    return e;
}
