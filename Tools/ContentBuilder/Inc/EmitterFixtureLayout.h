// Where the emitter fixture's actors stand and what their emitters do. The
// builder of Maps/EmitterFixture.krv takes every value from here, and the
// tests that run the map compute what they expect from the same numbers.
#pragma once

#include "Core.h"

// The kit's zoned room: the floor at Z -256.
inline constexpr FLOAT EMITTERFX_FLOOR = -256.f;

// Fountain: 10 slots filled at 8 a second and kept at 8 a second, a life
// of exactly 1 s, an exact start velocity, a constant acceleration, white
// tint, red at half its life and blue at its end.
inline constexpr FLOAT EMITTERFX_FOUNTAIN[3] = {-200.f, 0.f, -100.f};
inline constexpr INT EMITTERFX_FOUNTAIN_SLOTS = 10;
inline constexpr FLOAT EMITTERFX_FOUNTAIN_RATE = 8.f;
inline constexpr FLOAT EMITTERFX_FOUNTAIN_VELOCITY[3] = {100.f, 0.f, 200.f};
inline constexpr FLOAT EMITTERFX_FOUNTAIN_ACCELERATION[3] = {0.f, 0.f, -400.f};

// Bouncer: four particles that fall from rest onto the floor and bounce at
// half their speed until they rest.
inline constexpr FLOAT EMITTERFX_BOUNCER[3] = {200.f, 0.f, -150.f};
inline constexpr FLOAT EMITTERFX_BOUNCER_GRAVITY = -950.f;
inline constexpr FLOAT EMITTERFX_BOUNCER_DAMPING = 0.5f;
inline constexpr FLOAT EMITTERFX_BOUNCER_REST_SPEED_SQUARED = 100.f;

// Burst: five particles at once, a life of half a second, then the actor
// destroys itself.
inline constexpr FLOAT EMITTERFX_BURST[3] = {0.f, 200.f, -100.f};
inline constexpr INT EMITTERFX_BURST_SLOTS = 5;
inline constexpr FLOAT EMITTERFX_BURST_FILL_RATE = 40.f;
inline constexpr FLOAT EMITTERFX_BURST_LIFE = 0.5f;

// Looper: respawning particles of half a second until the logger kills it.
inline constexpr FLOAT EMITTERFX_LOOPER[3] = {0.f, -200.f, -100.f};
inline constexpr FLOAT EMITTERFX_LOOPER_LIFE = 0.5f;
inline constexpr FLOAT EMITTERFX_KILL_TIME = 2.f;

// ServerOnly: of no use on a dedicated server.
inline constexpr FLOAT EMITTERFX_SERVERONLY[3] = {0.f, 0.f, 100.f};

/*-----------------------------------------------------------------------------
    What a run of the map logs (the script lines, in order, without the
    event name), checked by the in-process and the server tests alike.
-----------------------------------------------------------------------------*/

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// The ticks a run shows at least: three seconds, by which the Looper has
// been killed and has died, the Bouncer has come to rest and the Burst is
// long gone.
inline constexpr INT EMITTERFX_TICKS = 24;

// The ticks the lines show: one "Emitter Fountain live <n>" a tick (a line
// still being written, without its number, does not count).
inline INT appEmitterFixtureTicks(const std::vector<std::string>& Lines)
{
	INT Ticks = 0, N = 0;
	for (const std::string& L : Lines)
		Ticks += sscanf(L.c_str(), "Emitter Fountain live %d", &N) == 1;
	return Ticks;
}

// The problems found in the fixture's lines at FIXEDFPS=8 (steps of
// 0.125 s); empty when the run shows everything the fixture is for.
inline std::string appEmitterFixtureProblems(const std::vector<std::string>& Lines)
{
	std::string Out;
	auto Problem = [&Out](const std::string& Text) { Out += Text + "\n"; };
	const double Dt = 0.125;
	// The tick of each line: the Fountain's live lines count the ticks.
	int Tick = 0, FountainP0 = 0, BurstFirst = -1, BurstDestroyed = -1, KillTick = -1, LooperDestroyed = -1;
	int ServerOnlyTick = -1, BouncerChecked = 0;
	std::vector<int> Live;
	for (const std::string& L : Lines)
	{
		int N = 0;
		if (sscanf(L.c_str(), "Emitter Fountain live %d", &N) == 1)
		{
			Tick++;
			Live.push_back(N);
			continue;
		}
		float T = 0, X = 0, Y = 0, Z = 0;
		int R = 0, G = 0, B = 0, A = 0;
		if (sscanf(L.c_str(), "Emitter Fountain p0 time %f at %f,%f,%f color %d,%d,%d,%d", &T, &X, &Y, &Z, &R, &G, &B,
		           &A) == 8 &&
		    FountainP0 < 9)
		{
			// The first particle's first life: it moved FountainP0 steps.
			const int Steps = FountainP0++;
			const double Ex = EMITTERFX_FOUNTAIN[0] + Steps * Dt * EMITTERFX_FOUNTAIN_VELOCITY[0];
			const double Ez = EMITTERFX_FOUNTAIN[2] + Steps * Dt * EMITTERFX_FOUNTAIN_VELOCITY[2] +
			                  EMITTERFX_FOUNTAIN_ACCELERATION[2] * Dt * Dt * Steps * (Steps + 1) / 2.0;
			if (std::fabs(T - Steps * Dt) > 0.01 || std::fabs(X - Ex) > 0.01 || std::fabs(Y) > 0.01 ||
			    std::fabs(Z - Ez) > 0.01)
				Problem("Fountain p0 off its path: " + L);
			const int Want[3][4] = {{255, 127, 127, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}};
			if (Steps == 2 || Steps == 4 || Steps == 6)
			{
				const int* W = Want[Steps / 2 - 1];
				if (R != W[0] || G != W[1] || B != W[2] || A != W[3])
					Problem("Fountain p0 colour: " + L);
			}
			continue;
		}
		if (sscanf(L.c_str(), "Emitter Bouncer p0 time %f at %f,%f,%f", &T, &X, &Y, &Z) == 4 && T >= 2.f)
		{
			BouncerChecked++;
			if (Z < EMITTERFX_FLOOR || Z > EMITTERFX_FLOOR + 1.f)
				Problem("Bouncer p0 not resting on the floor: " + L);
			continue;
		}
		if (L == "Emitter Burst live 5" && BurstFirst < 0)
			BurstFirst = Tick;
		else if (L == "Emitter Burst Destroyed")
			BurstDestroyed = Tick;
		else if (L == "Emitter Looper Kill")
			KillTick = Tick;
		else if (L == "Emitter Looper Destroyed")
			LooperDestroyed = Tick;
		else if (L == "Emitter ServerOnly Destroyed")
			ServerOnlyTick = Tick;
	}
	// Live 1, 2, ..., 9, then 9 every tick.
	if (Live.size() < size_t(EMITTERFX_TICKS))
		Problem("too few ticks: " + std::to_string(Live.size()));
	for (size_t i = 0; i < Live.size(); i++)
		if (Live[i] != (i < 9 ? int(i) + 1 : 9))
		{
			Problem("Fountain live " + std::to_string(Live[i]) + " at tick " + std::to_string(i + 1));
			break;
		}
	if (FountainP0 < 9)
		Problem("Fountain p0 logged " + std::to_string(FountainP0) + " times");
	if (!BouncerChecked)
		Problem("no Bouncer p0 after 2 s");
	if (BurstFirst != 1)
		Problem("Burst did not log 5 in its first tick");
	if (BurstDestroyed < 0 || BurstDestroyed - BurstFirst > 8)
		Problem("Burst not destroyed within a second");
	if (KillTick < 0 || LooperDestroyed < 0 || LooperDestroyed - KillTick > 8)
		Problem("Looper not destroyed within a second of Kill");
	if (ServerOnlyTick != 0)
		Problem("ServerOnly not destroyed in the first tick");
	return Out;
}
