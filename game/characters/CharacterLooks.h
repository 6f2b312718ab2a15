#pragma once
// How a person looks: skin, hair, clothes, size and a few extras. A street of random people
// should look varied but pleasant, so colours come from palettes chosen to go together.
#include <cstdint>
#include <random>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace game {

enum class HairStyle { Short, Bob, Bun, Cap, Bald, Long };
enum class TopStyle { TShirt, LongSleeve, Jacket };
enum class BottomStyle { Trousers, Shorts, Skirt };

const char* HairStyleName(HairStyle s);
const char* TopStyleName(TopStyle s);
const char* BottomStyleName(BottomStyle s);

struct CharacterLooks {
  eng::Color skin = eng::Color::Hex(0xE0AC8A);
  HairStyle hairStyle = HairStyle::Short;
  eng::Color hair = eng::Color::Hex(0x4A3226);
  eng::Color cap = eng::Color::Hex(0xC4473D);       // with HairStyle::Cap
  TopStyle topStyle = TopStyle::TShirt;
  eng::Color top = eng::Color::Hex(0x3F8F8C);
  eng::Color topInner = eng::Color::Hex(0xF4F4F0);  // the shirt under an open jacket
  BottomStyle bottomStyle = BottomStyle::Trousers;
  eng::Color bottom = eng::Color::Hex(0x3E5C86);
  eng::Color shoes = eng::Color::Hex(0xF2F2EE);
  eng::Color soles = eng::Color::Hex(0xE8E4DC);
  float height = 1.75f;  // metres to the top of the head
  float build = 0;       // -1 slim .. 1 broad
  bool glasses = false;
  eng::Color glassesColor = eng::Color::Hex(0x2B2B30);
  bool bag = false;  // a backpack
  eng::Color bagColor = eng::Color::Hex(0xA97C50);

  // Data: colours as "#rrggbb", styles by name ("short", "bob", "bun", "cap", "bald", "long";
  // "tshirt", "longSleeve", "jacket"; "trousers", "shorts", "skirt").
  void Fields(eng::FieldVisitor& v);
};

// A random person from `rng` (the same generator state gives the same person).
CharacterLooks RandomLooks(std::mt19937_64& rng);
// A random person from the game's seeded random source (one draw from it).
CharacterLooks RandomLooks(eng::Random& random);
// The person a seed stands for, independent of any other random use.
CharacterLooks LooksForSeed(uint64_t seed);

}  // namespace game
