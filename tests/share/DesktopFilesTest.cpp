// The files a desktop finds bevelk by, checked by the programs that read them and against the
// command line they describe.
#include "HostProcess.h"
#include "Program.h"

#include <CommandLine.h>
#include <SettingText.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

const std::string kXml = SHARE_DIR "/xscreensaver/config/bevelk.xml";
const std::string kManPage = SHARE_DIR "/man/man1/bevelk.1";
const std::string kDesktopEntry = SHARE_DIR "/applications/bevelk.desktop";

std::string Read(const std::string& path)
{
	std::ifstream file(path);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

std::vector<std::string> Words(const std::string& text)
{
	std::istringstream stream(text);
	std::vector<std::string> words;
	for (std::string word; stream >> word;)
		words.push_back(word);
	return words;
}

std::string Attribute(xmlNode* node, const char* name)
{
	xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
	std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
	xmlFree(value);
	return text;
}

bool Is(xmlNode* node, const char* name)
{
	return node->type == XML_ELEMENT_NODE
		&& xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// A control of the daemon's settings app, and the words each of its states puts on the command
// line: a slider or spin box at each end of its range, a check box either way, every item of a
// menu.
struct Control {
	std::string id;
	std::string defaultValue;  // of a number
	std::vector<std::vector<std::string>> states;
};

struct SaverFile {
	std::string name;
	std::vector<std::string> always;  // the <command> words
	std::vector<Control> controls;
};

void Collect(xmlNode* parent, SaverFile* file)
{
	for (xmlNode* node = parent->children; node != nullptr; node = node->next) {
		if (Is(node, "hgroup") || Is(node, "vgroup")) {
			Collect(node, file);
		} else if (Is(node, "command")) {
			for (const std::string& word : Words(Attribute(node, "arg")))
				file->always.push_back(word);
		} else if (Is(node, "number")) {
			Control control{Attribute(node, "id"), Attribute(node, "default"), {}};
			for (const char* end : {"low", "high"}) {
				std::vector<std::string> words = Words(Attribute(node, "arg"));
				for (std::string& word : words) {
					if (word == "%")
						word = Attribute(node, end);
				}
				control.states.push_back(words);
			}
			file->controls.push_back(control);
		} else if (Is(node, "boolean")) {
			const std::string set = Attribute(node, "arg-set");
			const std::string unset = Attribute(node, "arg-unset");
			// The default state puts nothing on the line; the other puts its switch.
			file->controls.push_back({Attribute(node, "id"), "", {{}, Words(set + unset)}});
		} else if (Is(node, "select")) {
			Control control{Attribute(node, "id"), "", {}};
			for (xmlNode* option = node->children; option != nullptr; option = option->next) {
				if (Is(option, "option"))
					control.states.push_back(Words(Attribute(option, "arg-set")));
			}
			file->controls.push_back(control);
		}
	}
}

SaverFile ReadSaverFile()
{
	SaverFile file;
	xmlDoc* document = xmlReadFile(kXml.c_str(), nullptr, XML_PARSE_NONET);
	if (document == nullptr)
		return file;
	xmlNode* root = xmlDocGetRootElement(document);
	if (root != nullptr && Is(root, "screensaver")) {
		file.name = Attribute(root, "name");
		Collect(root, &file);
	}
	xmlFreeDoc(document);
	return file;
}

std::optional<CommandLine> Parse(std::vector<std::string> words, std::string* error)
{
	std::vector<char*> argv = {const_cast<char*>("bevelk")};
	for (std::string& word : words)
		argv.push_back(word.data());
	return CommandLine::Parse(int(argv.size()), argv.data(), error);
}

TEST(SaverFile, IsWellFormedXmlForTheDaemonsSettingsApp)
{
	if (!Program::Exists("xmllint"))
		GTEST_SKIP() << "xmllint is not installed";
	Program lint = Program::Run({"xmllint", "--noout", kXml});
	EXPECT_EQ(lint.status, 0) << lint.output;
	EXPECT_EQ(lint.output, "");
	const SaverFile file = ReadSaverFile();
	EXPECT_EQ(file.name, "bevelk") << "the settings app matches the file to the program's name";
	EXPECT_EQ(file.always, (std::vector<std::string>{"--root"}));
	EXPECT_GE(file.controls.size(), 12u);
}

// Every state of every control makes a line that bevelk takes and that sets what the control is
// named after; so do the lines with every control at its first or at its last state that puts
// something on the line.
TEST(SaverFile, EveryLineItsControlsMakeIsTakenAndSetsItsSetting)
{
	const SaverFile file = ReadSaverFile();
	ASSERT_FALSE(file.controls.empty());
	std::vector<std::string> allFirst = file.always, allLast = file.always;
	for (const Control& control : file.controls) {
		SCOPED_TRACE(control.id);
		ASSERT_GE(control.states.size(), 2u);
		const auto& first = *std::find_if(control.states.begin(), control.states.end(),
			[](const std::vector<std::string>& state) { return !state.empty(); });
		allFirst.insert(allFirst.end(), first.begin(), first.end());
		allLast.insert(allLast.end(), control.states.back().begin(), control.states.back().end());
		const SettingKey* key = FindSettingKey(control.id);
		if (key != nullptr && !control.defaultValue.empty()) {
			EXPECT_EQ(control.defaultValue, FormatSetting(*key, Settings())) << "bevelk's default";
		}
		for (const std::vector<std::string>& state : control.states) {
			std::vector<std::string> words = file.always;
			words.insert(words.end(), state.begin(), state.end());
			std::string line;
			for (const std::string& word : words)
				line += word + " ";
			SCOPED_TRACE(line);
			std::string error;
			auto parsed = Parse(words, &error);
			ASSERT_TRUE(parsed) << error;
			EXPECT_EQ(parsed->mode, CommandLine::Mode::Root);
			if (state.empty())
				continue;
			if (control.id == "showfps") {
				EXPECT_TRUE(parsed->showFrameRate);
				continue;
			}
			ASSERT_NE(key, nullptr) << "a control is named after the setting it sets";
			ASSERT_EQ(parsed->settingsGiven.size(), 1u);
			EXPECT_EQ(parsed->settingsGiven[0], key);
			// The value on the line, or false for a kind's --no- flag.
			Settings expected;
			ASSERT_TRUE(ParseSetting(*key, state.size() > 1 ? state[1] : "false", &expected));
			EXPECT_EQ(FormatSetting(*key, parsed->settings), FormatSetting(*key, expected));
		}
	}
	for (const auto& words : {allFirst, allLast}) {
		std::string error;
		EXPECT_TRUE(Parse(words, &error)) << error;
	}
}

// The daemon's settings app steps a spin button by a hundredth of its range: one click on + is
// one frame more, as a person counts frames between clears.
TEST(SaverFile, SpinButtonsStepByOne)
{
	xmlDoc* document = xmlReadFile(kXml.c_str(), nullptr, XML_PARSE_NONET);
	ASSERT_NE(document, nullptr);
	int spinButtons = 0;
	std::vector<xmlNode*> nodes = {xmlDocGetRootElement(document)};
	while (!nodes.empty()) {
		xmlNode* node = nodes.back();
		nodes.pop_back();
		for (xmlNode* child = node->children; child != nullptr; child = child->next)
			nodes.push_back(child);
		if (!Is(node, "number") || Attribute(node, "type") != "spinbutton")
			continue;
		spinButtons++;
		SCOPED_TRACE(Attribute(node, "id"));
		const int low = std::stoi(Attribute(node, "low"));
		const int high = std::stoi(Attribute(node, "high"));
		EXPECT_LT(low, high);
		EXPECT_LE(high - low, 100);
	}
	xmlFreeDoc(document);
	EXPECT_GT(spinButtons, 0);
}

TEST(ManPage, RendersWithoutWarnings)
{
	if (!Program::Exists("man"))
		GTEST_SKIP() << "man is not installed";
	Program man = Program::Run({"sh", "-c", "man --warnings -l \"$0\" >/dev/null", kManPage},
		{"MANWIDTH=80"});
	EXPECT_EQ(man.status, 0) << man.output;
	EXPECT_EQ(man.output, "");
}

// Each option --help lists, and each key of the settings file, has its place on the page.
TEST(ManPage, NamesEveryOptionAndKey)
{
	std::string page = Read(kManPage);
	for (size_t at; (at = page.find("\\-")) != std::string::npos;)
		page.replace(at, 2, "-");
	HostProcess help({"--help"});
	ASSERT_EQ(help.Wait(), 0);
	std::istringstream lines(help.Output());
	int options = 0;
	for (std::string line; std::getline(lines, line);) {
		const std::vector<std::string> words = Words(line);
		if (words.empty() || words[0].size() < 2 || words[0][0] != '-' || line[0] != ' ')
			continue;
		for (const std::string& word : words) {
			if (word[0] != '-')
				break;
			std::string option = word.substr(0, word.find_first_of(",[="));
			EXPECT_NE(page.find(option), std::string::npos) << option;
			options++;
		}
	}
	EXPECT_GT(options, 25);
	for (const SettingKey& key : kSettingKeys)
		EXPECT_NE(page.find(std::string("\n") + key.key + " "), std::string::npos) << key.key;
	for (const char* word : {"render", "settings", "config set", "config path", "Esc",
			 "XSCREENSAVER_WINDOW", "XSECURELOCK_SAVER", "programs"})
		EXPECT_NE(page.find(word), std::string::npos) << word;
}

TEST(DesktopEntry, IsValidAndOpensTheSettings)
{
	EXPECT_NE(Read(kDesktopEntry).find("\nExec=bevelk settings\n"), std::string::npos);
	if (!Program::Exists("desktop-file-validate"))
		GTEST_SKIP() << "desktop-file-validate is not installed";
	Program validate = Program::Run({"desktop-file-validate", kDesktopEntry});
	EXPECT_EQ(validate.status, 0) << validate.output;
	EXPECT_EQ(validate.output, "");
}

}  // namespace
