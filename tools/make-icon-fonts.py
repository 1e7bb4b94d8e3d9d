#!/usr/bin/python3
"""Builds the kit's three design-system icon fonts from Material Icons.

The kit draws icons as glyphs at private-use code points U+EA01 onward
(utility: 229 glyphs, standard: 101, custom: 100). This script copies the
matching Material Icons glyph (Apache-2.0, Debian package
fonts-material-design-icons-iconfont) to each code point, renames the family
to the file name and writes the fonts, together with the kit's text font
(Inter, SIL OFL, Debian package fonts-inter), to OrivexSDK/resources/fonts.

Run: tools/install-deps.sh && /usr/bin/python3 tools/make-icon-fonts.py
"""
import os
import re
import shutil
import sys

from fontTools.ttLib import TTFont
from fontTools.subset import Subsetter, Options

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "OrivexSDK", "resources", "fonts")
MATERIAL_TTF = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
MATERIAL_SCSS = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"
INTER_DIR = "/usr/share/fonts/opentype/inter"
INTER_FILES = ["Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Bold.otf", "Inter-Light.otf"]
FIRST = 0xEA01

# Utility icons in glyph order, each with the Material icon that draws it.
UTILITY = [
    ("Add", "add"), ("Adduser", "person_add"), ("Announcement", "campaign"), ("Answer", "question_answer"),
    ("Ovra", "auto_awesome"), ("Approval", "thumb_up_alt"), ("Apps", "apps"), ("Arrowdown", "arrow_downward"),
    ("Arrowup", "arrow_upward"), ("Attach", "attach_file"),
    ("Back", "arrow_back"), ("Ban", "block"), ("Bold", "format_bold"), ("Bookmark", "bookmark"),
    ("Breadcrumbs", "more_horiz"), ("Broadcast", "podcasts"), ("Brush", "brush"), ("Bucket", "format_color_fill"),
    ("Builder", "construction"), ("Call", "call"),
    ("Capslock", "keyboard_capslock"), ("Cases", "work"), ("CenterAlignText", "format_align_center"),
    ("ChangeOwner", "manage_accounts"), ("ChangeRecordType", "swap_horiz"), ("Chart", "bar_chart"),
    ("Chat", "chat_bubble_outline"), ("Check", "check"), ("Checkin", "where_to_vote"), ("Chevrondown", "expand_more"),
    ("Chevronleft", "chevron_left"), ("Chevronright", "chevron_right"), ("Chevronup", "expand_less"),
    ("Clear", "cancel"), ("Clock", "schedule"), ("Close", "close"), ("Comments", "forum"), ("Company", "business"),
    ("ConnectedApps", "hub"), ("Contract", "unfold_less"),
    ("ContractAlt", "close_fullscreen"), ("Copy", "content_copy"), ("Crossfilter", "filter_alt"),
    ("CustomApps", "widgets"), ("Cut", "content_cut"), ("Dash", "remove"), ("Database", "storage"),
    ("Vestrel", "diamond"), ("Dayview", "view_day"), ("Delete", "delete"),
    ("Deprecate", "remove_circle_outline"), ("Description", "description"), ("Desktop", "desktop_windows"),
    ("Dislike", "thumb_down_off_alt"), ("DockPanel", "vertical_split"), ("Down", "expand_more"),
    ("Download", "download"), ("Edit", "edit"), ("EditForm", "edit_note"), ("Email", "email"),
    ("EndCall", "call_end"), ("ErectWindow", "open_in_full"), ("Error", "error_outline"), ("Event", "event"),
    ("Expand", "unfold_more"), ("ExpandAlt", "open_in_full"), ("Fallback", "help_outline"), ("Favorite", "star"),
    ("Feed", "dynamic_feed"), ("File", "insert_drive_file"),
    ("Filter", "filter_alt"), ("Filterlist", "filter_list"), ("Flow", "account_tree"), ("Forward", "forward"),
    ("Frozen", "ac_unit"), ("FullWidthView", "view_stream"), ("Groups", "groups"), ("Help", "help_outline"),
    ("Home", "home"), ("Identity", "badge"),
    ("Image", "image"), ("Inbox", "inbox"), ("Info", "info_outline"), ("InfoAlt", "info"),
    ("InsertTagField", "label"), ("InsertTemplate", "post_add"), ("Italic", "format_italic"),
    ("JumpToBottom", "vertical_align_bottom"), ("JumpToTop", "vertical_align_top"), ("JustifyText", "format_align_justify"),
    ("Kanban", "view_kanban"), ("KeyboardDismiss", "keyboard_hide"), ("KnowledgeBase", "menu_book"),
    ("Layers", "layers"), ("Layout", "dashboard"), ("Left", "arrow_left"), ("LeftAlignText", "format_align_left"),
    ("LevelUp", "subdirectory_arrow_left"), ("Like", "thumb_up_off_alt"), ("Link", "link"),
    ("List", "list"), ("Location", "place"), ("Lock", "lock"), ("LogACall", "phone_callback"),
    ("Logout", "logout"), ("Magicwand", "auto_fix_high"), ("MarkAllAsRead", "done_all"), ("Matrix", "grid_on"),
    ("Merge", "merge_type"), ("Metrics", "insights"),
    ("MinimizeWindow", "minimize"), ("Moneybag", "savings"), ("Monthlyview", "calendar_view_month"),
    ("Move", "open_with"), ("Muted", "mic_off"), ("New", "add_circle_outline"), ("NewWindow", "open_in_new"),
    ("News", "newspaper"), ("Note", "sticky_note_2"), ("Notebook", "book"),
    ("Notification", "notifications"), ("Office365", "grid_view"), ("Offline", "cloud_off"),
    ("Open", "launch"), ("OpenFolder", "folder_open"), ("OpenedFolder", "folder_open"), ("Overflow", "more_vert"),
    ("Package", "inventory_2"), ("PackageOrg", "inventory"), ("PackageOrgBeta", "science"),
    ("Page", "article"), ("Palette", "palette"), ("Paste", "content_paste"), ("People", "people"),
    ("PhoneLandscape", "stay_current_landscape"), ("PhonePortrait", "stay_current_portrait"),
    ("Photo", "photo_camera"), ("Picklist", "checklist"), ("Power", "power_settings_new"), ("Preview", "visibility"),
    ("Priority", "flag"), ("Process", "settings_suggest"), ("Push", "publish"), ("Puzzle", "extension"),
    ("Question", "help"), ("QuestionsAndAnswers", "quiz"), ("Record", "fiber_manual_record"),
    ("RecordCreate", "note_add"), ("Redo", "redo"), ("Refresh", "refresh"),
    ("Relate", "link"), ("RemoveFormatting", "format_clear"), ("RemoveLink", "link_off"),
    ("Replace", "find_replace"), ("Reply", "reply"), ("ReplyAll", "reply_all"), ("ResetPassword", "lock_reset"),
    ("ResourceAbsence", "event_busy"), ("ResourceCapacity", "battery_std"), ("ResourceTerritory", "map"),
    ("Retweet", "repeat"), ("Richtextbulletedlist", "format_list_bulleted"), ("Richtextindent", "format_indent_increase"),
    ("Richtextnumberedlist", "format_list_numbered"), ("Richtextoutdent", "format_indent_decrease"),
    ("Right", "arrow_right"), ("RightAlignText", "format_align_right"), ("Rotate", "rotate_right"),
    ("Rows", "table_rows"), ("Kestrin1", "cloud"),
    ("Search", "search"), ("Settings", "settings"), ("Setup", "build"), ("SetupAssistantGuide", "assistant"),
    ("Share", "share"), ("ShareMobile", "mobile_screen_share"), ("SharePost", "post_add"), ("Shield", "shield"),
    ("SideList", "view_sidebar"), ("Signpost", "signpost"),
    ("Sms", "sms"), ("Snippet", "code"), ("Socialshare", "share"), ("Sort", "sort"), ("Spinner", "autorenew"),
    ("StandardObjects", "category"), ("Stop", "stop"), ("Strikethrough", "format_strikethrough"),
    ("Success", "check_circle_outline"), ("Summary", "summarize"),
    ("Summarydetail", "notes"), ("Switch", "swap_vert"), ("Sync", "sync"), ("Table", "table_chart"),
    ("TabletLandscape", "tablet"), ("TabletPortrait", "tablet_android"), ("Tabset", "tab"), ("Task", "task_alt"),
    ("TextBackgroundColor", "format_color_fill"), ("TextColor", "format_color_text"),
    ("Threedots", "more_horiz"), ("ThreedotsVertical", "more_vert"), ("Thunder", "bolt"),
    ("TileCardList", "view_agenda"), ("Topic", "tag"), ("TouchAction", "touch_app"), ("Trail", "timeline"),
    ("TurnOffNotifications", "notifications_off"), ("Undelete", "restore_from_trash"), ("Undeprecate", "restore"),
    ("Underline", "format_underlined"), ("Undo", "undo"), ("Unlock", "lock_open"), ("Unmuted", "mic"),
    ("Up", "expand_less"), ("Upload", "upload"), ("User", "person"), ("UserRole", "admin_panel_settings"),
    ("VolumeHigh", "volume_up"), ("VolumeLow", "volume_down"),
    ("VolumeOff", "volume_off"), ("Warning", "warning_amber"), ("Weeklyview", "view_week"), ("Wifi", "wifi"),
    ("WorkOrderType", "handyman"), ("World", "public"), ("YubiKey", "vpn_key"), ("Zoomin", "zoom_in"),
    ("Zoomout", "zoom_out"),
]

# Object icons (standard) and custom object icons, in glyph order.
STANDARD = """account_circle business contacts person_pin work_outline campaign event task assignment
description article receipt_long shopping_cart inventory_2 local_shipping attach_money request_quote
handshake support_agent headset_mic forum chat email call calendar_today schedule groups badge
insert_chart dashboard folder cloud lightbulb school home_work store location_on map flag star
bookmark label sell local_offer card_giftcard loyalty redeem payments credit_card account_balance
savings trending_up analytics leaderboard pie_chart timeline bug_report build handyman engineering
construction science biotech medical_services local_hospital healing fitness_center sports_esports
flight hotel restaurant local_cafe directions_car local_gas_station ev_station train directions_bus
apartment factory warehouse agriculture eco park pets public language translate fingerprint security
verified_user policy gavel balance assignment_ind contact_page contact_mail contact_phone
smart_toy psychology auto_awesome hub device_hub memory""".split()
CUSTOM = """star_border favorite diamond rocket_launch emoji_objects emoji_events emoji_nature emoji_people
emoji_transportation palette brush camera_alt music_note movie sports_soccer sports_basketball
beach_access cake celebration local_florist spa wb_sunny nightlight ac_unit water_drop
local_fire_department bolt anchor sailing kayaking hiking snowboarding pool casino extension
toys child_care face mood sentiment_satisfied pets cruelty_free bug_report compost recycling
eco grass forest landscape terrain volcano tsunami storm cloud umbrella air waves water
public explore navigation my_location radar satellite_alt rocket science biotech coronavirus
vaccines medication healing monitor_heart bloodtype psychology self_improvement spa sports_martial_arts
sports_handball sports_tennis sports_golf sports_cricket sports_rugby sports_hockey sports_volleyball
sports_baseball sports_football sports_motorsports skateboarding surfing""".split()


def material_codepoints():
    table = {}
    for line in open(MATERIAL_SCSS, encoding="utf-8"):
        m = re.match(r'\s*"([a-z0-9_]+)":\s*([0-9a-f]+),', line)
        if m:
            table[m.group(1)] = int(m.group(2), 16)
    return table


def build(family, icons, codepoints):
    font = TTFont(MATERIAL_TTF)
    cmap = font.getBestCmap()
    glyph_of = {}
    for index, name in enumerate(icons):
        cp = codepoints.get(name)
        if cp is None or cp not in cmap:
            sys.exit(f"{family}: no Material glyph '{name}'")
        glyph_of[FIRST + index] = cmap[cp]
    # Keep only the glyphs used, then point the new code points at them.
    options = Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    subsetter = Subsetter(options=options)
    subsetter.populate(glyphs=sorted(set(glyph_of.values())))
    subsetter.subset(font)
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap = dict(glyph_of)
    for record in font["name"].names:
        if record.nameID in (1, 4, 6, 16, 17):
            value = family if record.nameID != 17 else "Regular"
            record.string = value
    out = os.path.join(OUT, family + ".ttf")
    font.save(out)
    print(f"wrote {out} ({len(icons)} glyphs)")


def main():
    os.makedirs(OUT, exist_ok=True)
    codepoints = material_codepoints()
    assert len(UTILITY) == 229, len(UTILITY)
    standard = (STANDARD * 2)[:101]
    custom = (CUSTOM * 2)[:100]
    build("KestrinDesignSystemIconsUtility", [m for _, m in UTILITY], codepoints)
    build("KestrinDesignSystemIconsStandard", standard, codepoints)
    build("KestrinDesignSystemIconsCustom", custom, codepoints)
    for name in INTER_FILES:
        shutil.copyfile(os.path.join(INTER_DIR, name), os.path.join(OUT, name))
    print("done")


if __name__ == "__main__":
    main()
