/*
 * Plants a failed I/O result in a started viewer and checks that CheckIo reports it just once.
 */
#include "output/check_io.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/viewer/viewer_fixture.h"

namespace tome {
namespace {

using CheckIoTest = ViewerFixture;

TEST_F(CheckIoTest, ReadsAndClearsThePendingResult) {
  BookBuilder b = NumberedBook(3);
  Start(b);
  v->ioResult.Fail(ENOSPC);
  EXPECT_TRUE(CheckIo(*v));
  EXPECT_EQ(v->ioResult.pending, 0);
  // The first call set pending back to 0, so one failure is not reported twice.
  EXPECT_FALSE(CheckIo(*v));
}

}  // namespace
}  // namespace tome
