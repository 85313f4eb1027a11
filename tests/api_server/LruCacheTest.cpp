/*
 * Checks, with room for two entries, that finding an entry renews it, that putting a held key
 * replaces its value without growing the cache, and that a capacity of zero keeps nothing.
 */
#include "LruCache.h"

#include <gtest/gtest.h>

namespace zantrel::api {
namespace {

TEST(LruCache, ForgetsTheLeastRecentlyUsedFirst)
{
    LruCache cache(2);
    cache.Put("a", "1");
    cache.Put("b", "2");
    EXPECT_EQ(cache.Find("a"), "1"); // "b" is now the oldest
    cache.Put("c", "3");
    EXPECT_EQ(cache.Find("b"), std::nullopt);
    EXPECT_EQ(cache.Find("a"), "1");
    EXPECT_EQ(cache.Find("c"), "3");
    cache.Put("a", "replaced");
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ(cache.Find("a"), "replaced");

    LruCache off(0);
    off.Put("a", "1");
    EXPECT_EQ(off.Find("a"), std::nullopt);
}

} // namespace
} // namespace zantrel::api
