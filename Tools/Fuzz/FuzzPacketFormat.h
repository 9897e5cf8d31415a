// The input format of ZrFuzzPacket, shared with its seed writer.
#pragma once

#include "Core.h"

#include <vector>

namespace ZrFuzzPacket
{
// Calls Visit(Datagram, Count, 0) for each datagram record and
// Visit(nullptr, 0, Ticks) for each clock step.
template <class F> void ForEachRecord(const BYTE* Data, size_t Size, F&& Visit)
{
	size_t Pos = 0;
	while (Pos + 2 <= Size)
	{
		const INT Length = INT(Data[Pos]) | (INT(Data[Pos + 1]) << 8);
		Pos += 2;
		if (Length == 0)
		{
			const INT Ticks = Pos < Size ? Data[Pos++] : 1;
			Visit(nullptr, 0, Ticks);
			continue;
		}
		const size_t Count = Size - Pos < size_t(Length) ? Size - Pos : size_t(Length);
		Visit(Data + Pos, INT(Count), 0);
		Pos += Count;
	}
}

inline void AppendDatagram(std::vector<BYTE>& Out, const BYTE* Data, size_t Count)
{
	Out.push_back(BYTE(Count & 0xff));
	Out.push_back(BYTE(Count >> 8));
	Out.insert(Out.end(), Data, Data + Count);
}

inline void AppendStep(std::vector<BYTE>& Out, BYTE Ticks)
{
	Out.push_back(0);
	Out.push_back(0);
	Out.push_back(Ticks);
}
} // namespace ZrFuzzPacket
