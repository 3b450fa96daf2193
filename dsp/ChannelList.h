// SPDX-License-Identifier: MIT
#pragma once

#include "FwTypedBuf.h"

#include <vector>

/// An ordered list of sample buffers, one per channel: index 0 left (or mono), 1 right. The list
/// owns its buffers; copying a list copies every buffer, destroying it frees them.
using ChannelList = std::vector<FwTypedBuf<double>>;

/// Appends a copy of buf as a new last channel. Any thread; allocates.
void PushChannelCopy(ChannelList& list, const FwTypedBuf<double>& buf);

/// Resizes the list to k channels: channels beyond k are freed, new channels are copies of
/// proto. Any thread; allocates when the list grows.
void ResizeChannels(ChannelList& list, int k, const FwTypedBuf<double>& proto);

/// dst = a copy of src, reusing the storage dst's buffers already have.
/// Any thread; allocates only when dst has to grow.
void CopyChannels(ChannelList& dst, const ChannelList& src);
