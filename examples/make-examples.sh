#!/bin/sh
# Regenerates the example devices of this folder from the device described below, through
# ondrelle-cli convert, so each file is exactly what the program writes in that format.
#   examples/make-examples.sh [BUILD_DIR]      (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-"$here/../build"}/src/cli/ondrelle-cli
[ -x "$cli" ] || { echo "make-examples: build ondrelle-cli first ($cli)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A throwaway home: the tool reads settings and the device database from there only.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"

cat > "$work/source.midnam" <<'MIDNAM'
<?xml version="1.0" encoding="UTF-8"?>
<MIDINameDocument>
  <Author>Ondrelle example</Author>
  <MasterDeviceNames>
    <Manufacturer>Acme</Manufacturer>
    <Model>Tonewheel X1</Model>
    <CustomDeviceMode Name="Performance">
      <DeviceModeEnable>
        <MIDICommands>
          <SysEx>F0 7D 01 10 01 F7</SysEx>
        </MIDICommands>
      </DeviceModeEnable>
      <ChannelNameSetAssignments>
        <ChannelNameSetAssign Channel="1" NameSet="Manuals"/>
        <ChannelNameSetAssign Channel="2" NameSet="Manuals"/>
        <ChannelNameSetAssign Channel="3" NameSet="Manuals"/>
        <ChannelNameSetAssign Channel="10" NameSet="Rhythm"/>
      </ChannelNameSetAssignments>
    </CustomDeviceMode>
    <ChannelNameSet Name="Manuals">
      <AvailableForChannels>
        <AvailableChannel Channel="1" Available="true"/>
        <AvailableChannel Channel="2" Available="true"/>
        <AvailableChannel Channel="3" Available="true"/>
      </AvailableForChannels>
      <PatchBank Name="Factory Organs">
        <MIDICommands>
          <ControlChange Control="0" Value="0"/>
          <ControlChange Control="32" Value="0"/>
        </MIDICommands>
        <UsesPatchNameList Name="Factory Organs"/>
      </PatchBank>
      <PatchBank Name="Drawbar Sets">
        <MIDICommands>
          <ControlChange Control="0" Value="0"/>
          <ControlChange Control="32" Value="1"/>
        </MIDICommands>
        <PatchNameList Name="Drawbar Sets">
          <Patch Number="1" Name="888000000" ProgramChange="0"/>
          <Patch Number="2" Name="888800000" ProgramChange="1"/>
          <Patch Number="3" Name="808000008" ProgramChange="2"/>
          <Patch Number="4" Name="688600000" ProgramChange="3"/>
          <Patch Number="5" Name="888888888" ProgramChange="4"/>
          <Patch Number="6" Name="006802000" ProgramChange="5"/>
        </PatchNameList>
      </PatchBank>
      <PatchBank Name="Favourites">
        <PatchNameList Name="Favourites">
          <Patch Number="1" Name="Gospel Full">
            <PatchMIDICommands>
              <ControlChange Control="0" Value="0"/>
              <ControlChange Control="32" Value="0"/>
              <ProgramChange Number="2"/>
            </PatchMIDICommands>
          </Patch>
          <Patch Number="2" Name="Jazz Trio 2">
            <PatchMIDICommands>
              <ControlChange Control="0" Value="0"/>
              <ControlChange Control="32" Value="1"/>
              <ProgramChange Number="1"/>
            </PatchMIDICommands>
          </Patch>
        </PatchNameList>
      </PatchBank>
      <PatchBank Name="User">
        <MIDICommands>
          <ControlChange Control="0" Value="1"/>
          <ControlChange Control="32" Value="0"/>
        </MIDICommands>
        <PatchNameList Name="User"/>
      </PatchBank>
    </ChannelNameSet>
    <ChannelNameSet Name="Rhythm">
      <AvailableForChannels>
        <AvailableChannel Channel="10" Available="true"/>
      </AvailableForChannels>
      <PatchBank Name="Rhythm Kits">
        <MIDICommands>
          <ControlChange Control="0" Value="2"/>
          <ControlChange Control="32" Value="0"/>
        </MIDICommands>
        <PatchNameList Name="Rhythm Kits">
          <Patch Number="1" Name="Bossa Box" ProgramChange="0">
            <UsesNoteNameList Name="Rhythm Box"/>
          </Patch>
          <Patch Number="2" Name="Swing Box" ProgramChange="1">
            <UsesNoteNameList Name="Rhythm Box"/>
          </Patch>
        </PatchNameList>
      </PatchBank>
    </ChannelNameSet>
    <PatchNameList Name="Factory Organs">
      <Patch Number="1" Name="Full Gospel" ProgramChange="0"/>
      <Patch Number="2" Name="Jazz Trio" ProgramChange="1"/>
      <Patch Number="3" Name="Rock Overdrive" ProgramChange="2"/>
      <Patch Number="4" Name="Ballad Soft" ProgramChange="3"/>
      <Patch Number="5" Name="Church Swell" ProgramChange="4"/>
      <Patch Number="6" Name="Percussive Click" ProgramChange="5"/>
      <Patch Number="7" Name="Rotary Fast" ProgramChange="6"/>
      <Patch Number="8" Name="Rotary Slow" ProgramChange="7"/>
    </PatchNameList>
    <NoteNameList Name="Rhythm Box">
      <Note Number="36" Name="Kick"/>
      <Note Number="38" Name="Snare"/>
      <Note Number="42" Name="Closed Hat"/>
      <Note Number="46" Name="Open Hat"/>
      <Note Number="56" Name="Cowbell"/>
      <Note Number="75" Name="Claves"/>
    </NoteNameList>
    <ControlNameList Name="Organ Controls">
      <Control Type="7bit" Number="1" Name="Rotary Speed"/>
      <Control Type="7bit" Number="11" Name="Swell Pedal"/>
      <Control Type="7bit" Number="73" Name="Percussion Decay"/>
    </ControlNameList>
  </MasterDeviceNames>
</MIDINameDocument>
MIDNAM

midnam="$here/Acme Tonewheel X1.midnam"
"$cli" convert "$work/source.midnam" --to midnam -o "$midnam"
# The other formats are written from the MIDNAM example, the way a user converts one.
"$cli" convert "$midnam" --to cubase -o "$here/acme tonewheel x1.txt"
"$cli" convert "$midnam" --to freemidi -o "$here/Acme Tonewheel X1"
echo "examples written to $here"
