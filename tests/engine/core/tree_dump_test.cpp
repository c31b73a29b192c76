// The tree dump that tests and the automation protocol read: each line adds what differs
// from a fresh node (place in the scene, opacity, scale, rotation, colour) and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

TEST(TreeDump, LinesShowWhatDiffersFromAFreshNode) {
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Node* holder = Node::create();
    holder->setPosition(100, 50);
    holder->setScale(2.f);
    scene->addChild(holder);
    Node* plain = Node::create();  // at the holder's origin: its place in the scene differs
    plain->setName("plain");
    holder->addChild(plain);
    Node* styled = Node::create();
    styled->setName("styled");
    styled->setPosition(10, 5);
    styled->setOpacity(128);
    styled->setScale(0.5f, 3.f);
    styled->setRotation(30.f);
    styled->setColor(Color3B(255, 0, 0));
    holder->addChild(styled);
    Director::getInstance()->runWithScene(scene);
    driver.step();

    EXPECT_EQ(HeadlessDriver::describeState(scene), "");
    EXPECT_EQ(HeadlessDriver::describeState(holder), " scale=(2,2)");  // in the scene, where it stands
    EXPECT_EQ(HeadlessDriver::describeState(plain), " world=(100.0,50.0)");
    EXPECT_EQ(HeadlessDriver::describeState(styled),
              " world=(120.0,60.0) opacity=128 scale=(0.5,3) rotation=30 color=(255,0,0)");

    const std::string tree = HeadlessDriver::dumpTree();
    EXPECT_NE(tree.find("name=\"styled\""), std::string::npos);
    EXPECT_NE(tree.find("world=(120.0,60.0) opacity=128"), std::string::npos) << tree;
}

}  // namespace
