// SPDX-License-Identifier: MIT
#include "ChannelList.h"

#include "BufferOps.h"

void PushChannelCopy(ChannelList& list, const FwTypedBuf<double>& buf)
{
    list.push_back(buf);
}

void ResizeChannels(ChannelList& list, int k, const FwTypedBuf<double>& proto)
{
    // A negative k empties the list.
    list.resize(k < 0 ? 0 : static_cast<size_t>(k), proto);
}

void CopyChannels(ChannelList& dst, const ChannelList& src)
{
    if (&dst == &src)
        return;
    // Surplus channels are freed first; the rest reuse their storage through CopyBuf and missing
    // ones are appended as copies, so copying 2 channels onto 3 drops the third.
    if (dst.size() > src.size())
        dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i)
    {
        if (i < dst.size())
            CopyBuf(dst[i], src[i]);
        else
            dst.push_back(src[i]);
    }
}
