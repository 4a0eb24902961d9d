#include "presetup/notice_size.h"

#include <algorithm>

NoticeSize SizeForDocument(int documentWidth, int documentHeight, NoticeSize area) {
  NoticeSize size{documentWidth, documentHeight + documentHeight / 20};
  // A page taller than the screen would put its buttons out of reach.
  if (area.width > 0) size.width = std::min(size.width, area.width);
  if (area.height > 0) size.height = std::min(size.height, area.height);
  return size;
}
