#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "imageio/FreeNames.h"

// The pictures that did not take the name the save gave them, because another file took it
// between the name's choice and the picture's placing: written down by whichever thread put them
// in place (a save worker, an ending), taken by the launcher to tell the user.
class Zorvik_PlacedFiles {
 public:
  // The naming rule the save pipeline places new pictures by: `next` the launcher's numbering,
  // every placing elsewhere written down here. It stays good after this object goes.
  imageio::FreeNames freeNames(std::function<std::string(const std::string& taken)> next) const;
  // What was written down since the last take, oldest first.
  std::vector<imageio::Placing> take();

 private:
  struct Written {
    std::mutex mutex;
    std::vector<imageio::Placing> placings;
  };
  std::shared_ptr<Written> mWritten = std::make_shared<Written>();
};
