// Reading what OpenAL Soft's wave backend wrote: the 16-bit samples of a
// WAV file (plain or extensible header; a data chunk whose size was never
// written back runs to the end of the file), and the amplitude of a tone
// in one channel over a window (Goertzel), alone or window by window.
#pragma once

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace ZrWave
{
struct FWave
{
	unsigned Rate = 0;
	unsigned Channels = 0;
	unsigned Bits = 0;
	// Interleaved, Channels per frame.
	std::vector<int16_t> Samples;
	size_t Frames() const { return Channels ? Samples.size() / Channels : 0; }
	double Seconds() const { return Rate ? double(Frames()) / Rate : 0.0; }
};

inline FWave ReadWave(const std::string& Path)
{
	FWave Out;
	std::string B;
	if (FILE* F = fopen(Path.c_str(), "rb"))
	{
		char Chunk[65536];
		for (size_t N; (N = fread(Chunk, 1, sizeof(Chunk), F)) > 0;)
			B.append(Chunk, N);
		fclose(F);
	}
	auto Get = [&](size_t At, int Bytes) -> uint32_t
	{
		uint32_t V = 0;
		for (int i = Bytes - 1; i >= 0; i--)
			V = V << 8 | uint8_t(B[At + i]);
		return V;
	};
	if (B.size() < 12 || B.compare(0, 4, "RIFF") != 0 || B.compare(8, 4, "WAVE") != 0)
		return Out;
	for (size_t At = 12; At + 8 <= B.size();)
	{
		const std::string Id = B.substr(At, 4);
		size_t Size = Get(At + 4, 4);
		const size_t Body = At + 8;
		if (Id == "fmt " && Body + 16 <= B.size())
		{
			Out.Channels = Get(Body + 2, 2);
			Out.Rate = Get(Body + 4, 4);
			Out.Bits = Get(Body + 14, 2);
		}
		else if (Id == "data")
		{
			if (Size == 0 || Body + Size > B.size())
				Size = B.size() - Body;
			if (Out.Bits == 16 && Out.Channels)
			{
				Out.Samples.resize(Size / 2);
				for (size_t i = 0; i < Out.Samples.size(); i++)
					Out.Samples[i] = int16_t(Get(Body + i * 2, 2));
			}
			return Out;
		}
		At = Body + Size + (Size & 1);
	}
	return Out;
}

// The amplitude (fraction of full scale) of Frequency in Count frames of
// one channel of interleaved 16-bit samples, from frame Start.
inline double ToneAmplitude(const std::vector<int16_t>& Samples, size_t Channels, size_t Channel, size_t Start,
                            size_t Count, double Frequency, double Rate)
{
	const double W = 2.0 * 3.14159265358979323846 * Frequency / Rate;
	const double Coeff = 2.0 * cos(W);
	double S1 = 0, S2 = 0;
	size_t N = 0;
	for (size_t i = Start; i < Start + Count && i * Channels + Channel < Samples.size(); i++, N++)
	{
		const double S0 = Samples[i * Channels + Channel] / 32768.0 + Coeff * S1 - S2;
		S2 = S1;
		S1 = S0;
	}
	if (!N)
		return 0;
	const double Power = S1 * S1 + S2 * S2 - Coeff * S1 * S2;
	return 2.0 * sqrt(Power > 0 ? Power : 0) / double(N);
}

// The amplitude of Frequency in one channel between two times (seconds).
inline double ToneAmplitude(const FWave& W, size_t Channel, double Frequency, double From, double To)
{
	const size_t Start = size_t(From * W.Rate), End = size_t(To * W.Rate);
	return End > Start ? ToneAmplitude(W.Samples, W.Channels, Channel, Start, End - Start, Frequency, W.Rate) : 0.0;
}

// The amplitudes of Frequency in one channel, window by window of Window
// seconds from the start.
inline std::vector<double> ToneEnvelope(const FWave& W, size_t Channel, double Frequency, double Window)
{
	std::vector<double> Out;
	const size_t Step = size_t(Window * W.Rate);
	for (size_t Start = 0; Step && Start + Step <= W.Frames(); Start += Step)
		Out.push_back(ToneAmplitude(W.Samples, W.Channels, Channel, Start, Step, Frequency, W.Rate));
	return Out;
}

// The loud part of an envelope: the first and the last window whose
// amplitude reaches Fraction of the envelope's peak (both -1 when the peak
// is below Floor), and that peak.
struct FLoudSpan
{
	long First = -1, Last = -1;
	double Peak = 0;
	long Windows() const { return First < 0 ? 0 : Last - First + 1; }
};
inline FLoudSpan LoudSpan(const std::vector<double>& Envelope, double Fraction = 0.5, double Floor = 0.002)
{
	FLoudSpan Out;
	for (double A : Envelope)
		Out.Peak = A > Out.Peak ? A : Out.Peak;
	if (Out.Peak < Floor)
		return Out;
	for (size_t i = 0; i < Envelope.size(); i++)
		if (Envelope[i] >= Out.Peak * Fraction)
		{
			if (Out.First < 0)
				Out.First = long(i);
			Out.Last = long(i);
		}
	return Out;
}

// How many times an envelope rises to Fraction of its peak from below it,
// from window First on.
inline int Rises(const std::vector<double>& Envelope, size_t First, double Peak, double Fraction = 0.5)
{
	int N = 0;
	bool Loud = false;
	for (size_t i = First; i < Envelope.size(); i++)
	{
		const bool Now = Envelope[i] > Peak * Fraction;
		N += Now && !Loud;
		Loud = Now;
	}
	return N;
}
} // namespace ZrWave

namespace ZrWave
{
// The energy envelope of mono samples: the RMS of each Window-second block
// (20 ms by default), on the 16-bit scale divided by 32768.
inline std::vector<double> EnergyEnvelope(const std::vector<int16_t>& Samples, unsigned Rate, double Window = 0.02)
{
	std::vector<double> Out;
	const size_t Step = size_t(Window * Rate);
	for (size_t At = 0; Step && At + Step <= Samples.size(); At += Step)
	{
		double Sum = 0;
		for (size_t i = 0; i < Step; i++)
		{
			const double S = Samples[At + i] / 32768.0;
			Sum += S * S;
		}
		Out.push_back(sqrt(Sum / double(Step)));
	}
	return Out;
}

// The Pearson correlation of two energy envelopes, B shifted by Lag
// windows (B[i + Lag] against A[i]), over the windows both cover.
inline double EnvelopeCorrelationAt(const std::vector<double>& A, const std::vector<double>& B, long Lag)
{
	double SA = 0, SB = 0, SAA = 0, SBB = 0, SAB = 0;
	long N = 0;
	for (long i = 0; i < long(A.size()); i++)
	{
		const long j = i + Lag;
		if (j < 0 || j >= long(B.size()))
			continue;
		SA += A[size_t(i)];
		SB += B[size_t(j)];
		SAA += A[size_t(i)] * A[size_t(i)];
		SBB += B[size_t(j)] * B[size_t(j)];
		SAB += A[size_t(i)] * B[size_t(j)];
		N++;
	}
	if (N < 2)
		return 0;
	const double Cov = SAB - SA * SB / N, VA = SAA - SA * SA / N, VB = SBB - SB * SB / N;
	return VA > 0 && VB > 0 ? Cov / sqrt(VA * VB) : 0;
}

// The best correlation of the 20 ms energy envelopes of A and B (each at
// its own rate) over lags of B from 0 to MaxLag seconds; the lag found in
// seconds goes to *BestLag.
inline double EnvelopeCorrelation(const std::vector<int16_t>& A, unsigned RateA, const std::vector<int16_t>& B,
                                  unsigned RateB, double MaxLag, double* BestLag = nullptr)
{
	const double Window = 0.02;
	const std::vector<double> EA = EnergyEnvelope(A, RateA, Window), EB = EnergyEnvelope(B, RateB, Window);
	double Best = -1;
	long BestAt = 0;
	for (long Lag = 0; Lag <= long(MaxLag / Window); Lag++)
	{
		const double C = EnvelopeCorrelationAt(EA, EB, Lag);
		if (C > Best)
		{
			Best = C;
			BestAt = Lag;
		}
	}
	if (BestLag)
		*BestLag = BestAt * Window;
	return Best;
}

// One channel of interleaved samples.
inline std::vector<int16_t> ChannelOf(const std::vector<int16_t>& Samples, unsigned Channels, unsigned Channel)
{
	std::vector<int16_t> Out;
	for (size_t i = Channel; Channels && i < Samples.size(); i += Channels)
		Out.push_back(Samples[i]);
	return Out;
}
} // namespace ZrWave
