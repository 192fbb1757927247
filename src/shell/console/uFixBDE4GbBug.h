#pragma once
// Free disk space in the 32-bit form of the old cluster-count call: one byte per sector, one
// sector per cluster, the free bytes available to the caller as the free clusters (at most
// 0xFFFFFFFF) and 0xFFFFFFFF total clusters, so that a disk of 4 GiB and more never looks full.
//
// On Windows the program once redirected that call inside its own process; here the data layer
// reads free space as 64-bit numbers, so nothing is patched: IsWindowsNT is false and the
// install and remove steps do nothing. GetDiskFreeSpaceReplacement gives the 32-bit answer to
// any code that still wants it.

#include <QString>
#include <cstdint>

bool IsWindowsNT();
void InstallDiskFreeSpacePatch();
void RemoveDiskFreeSpacePatch();

// The 32-bit answer for the free bytes available to the caller.
void DiskFreeSpace32(std::uint64_t freeBytesAvailable, std::uint32_t* sectorsPerCluster, std::uint32_t* bytesPerSector,
                     std::uint32_t* numberOfFreeClusters, std::uint32_t* totalNumberOfClusters);

// The free space of the disk that holds `directoryName`; false, with the outputs left as they
// were, when the folder cannot be examined.
bool GetDiskFreeSpaceReplacement(const QString& directoryName, std::uint32_t* sectorsPerCluster, std::uint32_t* bytesPerSector,
                                 std::uint32_t* numberOfFreeClusters, std::uint32_t* totalNumberOfClusters);
