/*
 * Pins down how materials, the renderers that hold them and the global render settings keep their
 * state. Material values are blended and parsed on their own first; then renderers show when a
 * material is shared by pointer and when it becomes a private copy, also across Instantiate and
 * prefab loading. The settings and the resource root are global, so the tests on the fixture set
 * them and then reset or clear them. A last test covers rotation blending outside the 0 to 1
 * range.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_component_types.h"
#include "engine/render/render_settings.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "tests/support/frame_driver.h"
#include "tests/support/temp_dir.h"

using namespace Engine;

namespace {

// Tests that create objects, load files or touch global settings run on this fixture; pure value
// tests use plain TEST.
class RenderStateTest : public TestSupport::EngineTest {};

TEST(MaterialTest, LerpBlendsThePropertiesBothEndsHaveAndKeepsTheRest) {
    Material start("A"), end("B"), target("T");
    start.SetColor(Color(0, 0, 0, 1));
    end.SetColor(Color(1, 0.5f, 0, 0));
    start.SetFloat("_Glossiness", 0.0f);
    end.SetFloat("_Glossiness", 2.0f);
    start.SetColor("_OnlyInStart", Color(0.3f, 0.3f, 0.3f, 1));
    end.SetFloat("_OnlyInEnd", 9.0f);
    target.SetFloat("_Own", 4.0f);

    target.Lerp(start, end, 0.5f);
    // Halfway between the ends: red 0 to 1 gives 0.5, green 0 to 0.5 gives 0.25, alpha 1 to 0
    // gives 0.5.
    EXPECT_EQ(target.GetColor(), Color(0.5f, 0.25f, 0, 0.5f));
    EXPECT_FLOAT_EQ(target.GetFloat("_Glossiness"), 1.0f);
    // A property found at one end alone is not created on the target, and one found at neither end
    // keeps its value.
    EXPECT_FALSE(target.HasColor("_OnlyInStart"));
    EXPECT_FALSE(target.HasFloat("_OnlyInEnd"));
    EXPECT_FLOAT_EQ(target.GetFloat("_Own"), 4.0f);

    target.Lerp(start, end, 3.0f);  // clamped
    EXPECT_EQ(target.GetColor(), end.GetColor());
    // A factor of 3 counts as 1; without the clamp this would be 6.
    EXPECT_FLOAT_EQ(target.GetFloat("_Glossiness"), 2.0f);
}

TEST(MaterialTest, LerpOntoItsOwnStartReadsEachValueBeforeWritingIt) {
    Material m, end;
    m.SetColor(Color(0, 0, 0, 0));
    m.SetFloat("_F", 0.0f);
    end.SetColor(Color(1, 1, 1, 1));
    end.SetFloat("_F", 1.0f);
    // Target and start are the same object, so a value written too early would feed back into its
    // own blend.
    m.Lerp(m, end, 0.5f);
    EXPECT_EQ(m.GetColor(), Color(0.5f, 0.5f, 0.5f, 0.5f));
    m.Lerp(m, end, 0.5f);
    // The second blend starts from the first result: 0.5 + (1 - 0.5) * 0.5 = 0.75.
    EXPECT_EQ(m.GetColor(), Color(0.75f, 0.75f, 0.75f, 0.75f));
    EXPECT_FLOAT_EQ(m.GetFloat("_F"), 0.75f);
}

TEST(MaterialTest, MissingPropertiesReadAsClearAndZero) {
    Material m;
    // The main colour differs from other unset colours: it reads as white, not clear.
    EXPECT_EQ(m.GetColor(), Color::White());
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color::Clear());
    EXPECT_EQ(m.GetFloat("_Cutoff"), 0.0f);
}

TEST(MaterialTest, ReadsItsJsonFormAndRefusesAMalformedOne) {
    auto m = Material::FromJson(nlohmann::json::parse(
        R"({"name": "Cone", "color": [1, 0, 0, 0.5], "colors": {"_Rim": [0, 1, 0]}, "floats": {"_Width": 0.25}})"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Name(), "Cone");
    EXPECT_EQ(m->GetColor(), Color(1, 0, 0, 0.5f));
    // Three numbers are enough for a colour; alpha is then 1.
    EXPECT_EQ(m->GetColor("_Rim"), Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(m->GetFloat("_Width"), 0.25f);
    // Each text is valid JSON of the wrong shape, so parse succeeds and the error comes from
    // FromJson. The library's own exceptions do not derive from std::runtime_error, so a type
    // error has to reach the caller as a different exception.
    const char* bad[] = {R"(3)", R"({"color": [1, 0]})", R"({"floats": {"_W": "wide"}})", R"({"colors": [1]})"};
    for (const char* text : bad) EXPECT_THROW(Material::FromJson(nlohmann::json::parse(text)), std::runtime_error) << text;
}

TEST_F(RenderStateTest, ALoadedMaterialIsNamedAfterItsAssetAndAMissingOneIsNone) {
    TestSupport::TempDir root;
    std::filesystem::create_directories(root.File("Materials"));
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(root.File("Materials/Sky.json")) << R"({"color": [0, 0, 1, 1]})";
    Resources::SetRoot(root.Path());
    auto sky = Material::FromJson("Materials/Sky");
    ASSERT_NE(sky, nullptr);
    // The document has no name, so the last part of the path is used.
    EXPECT_EQ(sky->Name(), "Sky");
    EXPECT_EQ(sky->GetColor(), Color(0, 0, 1, 1));
    LogCapture log;
    EXPECT_EQ(Material::FromJson("Materials/Nothing"), nullptr);
    // The root is global; left set, it would still point into this test's directory.
    Resources::SetRoot({});
}

TEST_F(RenderStateTest, TheOwnMaterialIsACopyOfTheSharedOneMadeOnce) {
    auto shared = std::make_shared<Material>("Guard");
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    EXPECT_EQ(a->SharedMaterial(), shared);

    // The first call copies the shared material and puts the copy in the renderer's slot, so
    // SharedMaterial returns it from then on.
    const std::shared_ptr<Material> own = a->GetMaterial();
    ASSERT_NE(own, shared);
    EXPECT_EQ(own->Name(), "Guard (Instance)");
    EXPECT_EQ(a->GetMaterial(), own);  // once
    EXPECT_EQ(a->SharedMaterial(), own);
    own->SetColor(Color(1, 0, 0, 1));
    // Painting the copy red must leave the original white, because b still uses it.
    EXPECT_EQ(shared->GetColor(), Color::White());
    EXPECT_EQ(b->SharedMaterial(), shared);

    auto given = std::make_shared<Material>("Given");
    b->SetMaterial(given);  // taken as its own, not copied
    EXPECT_EQ(b->GetMaterial(), given);
    // With no material set there is nothing to copy, and the result is null.
    EXPECT_EQ(GameObject::Create("C")->AddComponent<MeshRenderer>()->GetMaterial(), nullptr);
}

TEST_F(RenderStateTest, ACopiedRendererMakesAnInstanceApartFromTheOriginals) {
    GameObject* original = GameObject::Create("Guard");
    auto* r = original->AddComponent<SkinnedMeshRenderer>();
    r->SetSharedMaterial(std::make_shared<Material>("Skin"));
    // Gives the original its own instance first, so the copy below is made from a renderer that
    // already owns its material.
    const std::shared_ptr<Material> own = r->GetMaterial();
    GameObject* copy = Instantiate(original);
    auto* c = copy->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->SharedMaterial(), own);
    // The copy starts with the original's instance but does not own it, so asking for its material
    // makes another one.
    EXPECT_NE(c->GetMaterial(), own);
}

TEST_F(RenderStateTest, ScenesCarryRenderersWithTheirMaterials) {
    // The prefab names its components by type string, so the types are registered before it is
    // built.
    RegisterRenderComponentTypes();
    auto prefab = Prefab::FromJson(nlohmann::json::parse(R"({
        "name": "Guard",
        "components": [
            {"type": "Engine.SkinnedMeshRenderer", "fields": {"sharedMaterial": {"name": "Skin", "color": [0, 1, 0, 1]}}},
            {"type": "Engine.MeshRenderer", "enabled": false, "fields": {"material": {"floats": {"_Range": 6}}}},
            {"type": "Engine.SpriteRenderer", "fields": {"color": [1, 1, 1, 0.5], "sprite": "Sprites/Shadow"}}
        ]
    })"));
    GameObject* guard = Instantiate(*prefab);
    ASSERT_NE(guard, nullptr);
    auto* skin = guard->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin->SharedMaterial(), nullptr);
    EXPECT_EQ(skin->SharedMaterial()->GetColor(), Color(0, 1, 0, 1));
    auto* cone = guard->GetComponent<MeshRenderer>();
    ASSERT_NE(cone, nullptr);
    // A disabled component is still built and still found by GetComponent.
    EXPECT_FALSE(cone->Enabled());
    const auto material = cone->SharedMaterial();
    // A material given under "material" belongs to the renderer at once, so no copy is made here.
    EXPECT_EQ(cone->GetMaterial(), material);  // read as its own
    EXPECT_FLOAT_EQ(material->GetFloat("_Range"), 6.0f);
    auto* sprite = guard->GetComponent<SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetColor(), Color(1, 1, 1, 0.5f));
    EXPECT_EQ(sprite->Sprite(), "Sprites/Shadow");
    // The sprite's colour is its own field; setting it creates no material.
    EXPECT_EQ(sprite->SharedMaterial(), nullptr);
}

TEST_F(RenderStateTest, RenderSettingsStartFromTheirDefaultsInAFreshEngine) {
    RenderSettings::SetAmbientSkyColor(Color(1, 0, 0, 1));
    RenderSettings::SetAmbientEquatorColor(Color(0, 1, 0, 1));
    RenderSettings::SetSkybox(std::make_shared<Material>("Night"));
    // Shows that the setters took hold, so the defaults read below must come from Reset.
    EXPECT_EQ(RenderSettings::AmbientSkyColor(), Color(1, 0, 0, 1));
    EXPECT_EQ(RenderSettings::Skybox()->Name(), "Night");
    Runtime::Reset();
    EXPECT_EQ(RenderSettings::AmbientSkyColor(), RenderSettings::DEFAULT_AMBIENT_SKY);
    EXPECT_EQ(RenderSettings::AmbientEquatorColor(), RenderSettings::DEFAULT_AMBIENT_EQUATOR);
    EXPECT_EQ(RenderSettings::Skybox(), nullptr);
}

TEST(QuaternionLerpTest, UnclampedRunsPastTheEndsAndStaysUnit) {
    const Quaternion a = Math::Euler(0, 0, 0), b = Math::Euler(0, 90, 0);
    const Quaternion past = Math::LerpUnclamped(a, b, 2.0f);
    EXPECT_NEAR(glm::length(past), 1.0f, 1e-5f);
    // A factor of 2 runs beyond b, which lies 90 degrees from a. The exact angle is left open; the
    // half degree rules out a result that stopped at b.
    EXPECT_GT(Math::Angle(a, past), 90.5f);
    EXPECT_NEAR(Math::Angle(Math::Lerp(a, b, 2.0f), b), 0.0f, 1e-3f);  // the clamped one stops at b
    EXPECT_NEAR(Math::Angle(Math::LerpUnclamped(a, b, 0.5f), Math::Lerp(a, b, 0.5f)), 0.0f, 1e-3f);
}

}  // namespace
