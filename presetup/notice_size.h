#pragma once
// The size the notice takes after each page: the document's width, and its height with a
// twentieth added, kept within the part of the screen that windows may use.
struct NoticeSize {
  int width = 0;
  int height = 0;
};

// documentWidth/Height: the document's scroll size in pixels; area: the usable screen size.
NoticeSize SizeForDocument(int documentWidth, int documentHeight, NoticeSize area);
