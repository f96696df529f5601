#pragma once

// The profiler panel's rows read back as numbers, the box a row's text takes, and the check that every
// row and the title lie inside the panel and the panel inside the window: for the tests of the panel's
// layout and of the panel the running application draws.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "diagnostic_screens.h"
#include "raylib.h"
#include "text_fit_support.h"

namespace quorvantile::testing_support {

// A row's name and its three numbers (-1 where the text does not read as a row).
struct RowNumbers {
  std::string name;
  double last = -1.0;
  double average = -1.0;
  double max = -1.0;
};

inline RowNumbers readRow(const std::string& text) {
  char name[32] = {};
  RowNumbers row;
  if (std::sscanf(text.c_str(), "%31s %lf ms  avg %lf  max %lf", name, &row.last, &row.average, &row.max) == 4) {
    row.name = name;
  }
  return row;
}

// The box a row's text takes where the panel draws it.
inline Rectangle rowBox(const ProfilerPanelRow& row) {
  return {row.position.x, row.position.y, static_cast<float>(MeasureText(row.text.c_str(), kProfilerRowFontSize)),
          static_cast<float>(kProfilerRowFontSize)};
}

// Every row and the title inside the panel, the panel inside a window `width` x `height`.
inline void expectPanelFits(const ProfilerPanel& panel, int width, int height, const std::string& where) {
  const Rectangle window{0, 0, static_cast<float>(width), static_cast<float>(height)};
  EXPECT_TRUE(contains(window, panel.rect)) << where << ": panel";
  EXPECT_TRUE(contains(panel.rect, Rectangle{panel.title.x, panel.title.y,
                                             static_cast<float>(MeasureText("PROFILER", kProfilerTitleFontSize)),
                                             static_cast<float>(kProfilerTitleFontSize)}))
      << where << ": title";
  for (const ProfilerPanelRow& row : panel.rows) {
    EXPECT_TRUE(contains(panel.rect, rowBox(row))) << where << ": " << row.text;
  }
}

}  // namespace quorvantile::testing_support
