// Shares the finished frame of the end panel as a picture through the system's share sheet.
#pragma once
#include <string>

#include "platform/engine/Engine.h"

class ShareManager : public eng::Behaviour {
  public:
    // Authored: the game's store page, at the end of the message.
    std::string storeUrl;

    void ClickShare();

  private:
    void TakeSSAndShare();
};
