/*
 * Asks statvfs for a folder's free space, turns it into a 64-bit byte count and fits that into
 * four 32-bit outputs; the Windows check and patch steps do no work.
 */
#include "shell/console/uFixBDE4GbBug.h"

#include <sys/statvfs.h>

bool IsWindowsNT()
{
    return false;
}

void InstallDiskFreeSpacePatch()
{
    // Nothing to redirect: free space is read as 64-bit numbers.
}

void RemoveDiskFreeSpacePatch()
{
}

// Every call writes all four outputs, so no pointer may be null. 3 GiB free gives 3221225472
// clusters, 5 GiB gives 0xFFFFFFFF.
void DiskFreeSpace32(std::uint64_t freeBytesAvailable, std::uint32_t* sectorsPerCluster, std::uint32_t* bytesPerSector,
                     std::uint32_t* numberOfFreeClusters, std::uint32_t* totalNumberOfClusters)
{
    *sectorsPerCluster = 1;
    *bytesPerSector = 1;
    *numberOfFreeClusters = freeBytesAvailable < (std::uint64_t(1) << 32) ? std::uint32_t(freeBytesAvailable) : 0xFFFFFFFFu;
    *totalNumberOfClusters = 0xFFFFFFFFu;
}

bool GetDiskFreeSpaceReplacement(const QString& directoryName, std::uint32_t* sectorsPerCluster, std::uint32_t* bytesPerSector,
                                 std::uint32_t* numberOfFreeClusters, std::uint32_t* totalNumberOfClusters)
{
    struct statvfs fs;
    if (::statvfs(directoryName.toLocal8Bit().constData(), &fs) != 0)
        return false;
    // f_bavail counts blocks of f_frsize bytes; widening it first keeps the product 64-bit.
    // 1048576 blocks of 4096 bytes make 4 GiB, reported as 0xFFFFFFFF.
    DiskFreeSpace32(std::uint64_t(fs.f_bavail) * fs.f_frsize, sectorsPerCluster, bytesPerSector, numberOfFreeClusters,
                    totalNumberOfClusters);
    return true;
}
