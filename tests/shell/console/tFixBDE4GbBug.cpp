// Free space in the 32-bit form.
#include "shell/console/uFixBDE4GbBug.h"

#include <QDir>
#include <QStorageInfo>
#include <gtest/gtest.h>

namespace tFixBDE4GbBug {

// One sector of one byte per cluster makes the cluster count a byte count, which has to be capped
// at 4294967295. The third and fourth cases sit on either side of the limit: 4 GiB less one byte
// still fits, 4 GiB does not.
TEST(FixBDE4GbBug, FreeSpaceFitsThirtyTwoBits)
{
    struct TCase { std::uint64_t Free; std::uint32_t Clusters; };
    const TCase cases[] = {
        {3ull << 30, 3u << 30},                      // 3 GiB: the bytes themselves
        {5ull << 30, 0xFFFFFFFFu},                   // 5 GiB: capped
        {0xFFFFFFFFull, 0xFFFFFFFFu},
        {1ull << 32, 0xFFFFFFFFu},
        {0, 0},
    };
    for (const TCase& c : cases) {
        std::uint32_t spc = 0, bps = 0, freeClusters = 0, total = 0;
        DiskFreeSpace32(c.Free, &spc, &bps, &freeClusters, &total);
        EXPECT_EQ(spc, 1u);
        EXPECT_EQ(bps, 1u);
        EXPECT_EQ(freeClusters, c.Clusters) << c.Free;
        EXPECT_EQ(total, 0xFFFFFFFFu);
    }
}

TEST(FixBDE4GbBug, RealFolderAndMissingFolder)
{
    std::uint32_t spc = 7, bps = 7, freeClusters = 7, total = 7;
    EXPECT_FALSE(GetDiskFreeSpaceReplacement(QStringLiteral("/no/such/folder/at/all"), &spc, &bps, &freeClusters, &total));
    EXPECT_EQ(spc + bps + freeClusters + total, 28u);   // left as they were
    ASSERT_TRUE(GetDiskFreeSpaceReplacement(QDir::tempPath(), &spc, &bps, &freeClusters, &total));
    const std::uint64_t avail = std::uint64_t(QStorageInfo(QDir::tempPath()).bytesAvailable());
    const std::uint64_t capped = std::min<std::uint64_t>(avail, 0xFFFFFFFFull);
    // Other processes may change the free space between the two readings, so 64 MiB of difference
    // is allowed. Subtracting the smaller from the larger keeps the unsigned result from wrapping
    // round.
    EXPECT_LE(std::max<std::uint64_t>(freeClusters, capped) - std::min<std::uint64_t>(freeClusters, capped), 64ull << 20);
    EXPECT_EQ(total, 0xFFFFFFFFu);
    EXPECT_FALSE(IsWindowsNT());
}

}  // namespace tFixBDE4GbBug
