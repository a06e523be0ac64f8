# Places yt-dlp.exe and deno.exe in the tool folder Mirelo looks in: by default
# assets\windows_hd under the current folder (start it from Mirelo's folder), or the folder
# given with -Destination (for example data\assets\windows_hd beside mirelo.exe).
param(
    [string]$Destination = (Join-Path (Get-Location) "assets\windows_hd")
)
$ErrorActionPreference = "Stop"
$ProgressPreference = "SilentlyContinue"

New-Item -ItemType Directory -Force -Path $Destination | Out-Null
$work = Join-Path ([System.IO.Path]::GetTempPath()) ("mirelo-" + [guid]::NewGuid())
New-Item -ItemType Directory -Path $work | Out-Null
try {
    Write-Host "Téléchargement de yt-dlp.exe…"
    $ytDlp = Join-Path $work "yt-dlp.exe"
    Invoke-WebRequest -UseBasicParsing -OutFile $ytDlp `
        -Uri "https://github.com/yt-dlp/yt-dlp/releases/latest/download/yt-dlp.exe"
    Copy-Item -Force $ytDlp (Join-Path $Destination "yt-dlp.exe")

    Write-Host "Téléchargement de deno.exe…"
    $denoArchive = Join-Path $work "deno.zip"
    Invoke-WebRequest -UseBasicParsing -OutFile $denoArchive `
        -Uri "https://github.com/denoland/deno/releases/latest/download/deno-x86_64-pc-windows-msvc.zip"
    Expand-Archive -Force -Path $denoArchive -DestinationPath $work
    Copy-Item -Force (Join-Path $work "deno.exe") (Join-Path $Destination "deno.exe")
}
finally {
    Remove-Item -Recurse -Force $work -ErrorAction SilentlyContinue
}

$ytDlpVersion = & (Join-Path $Destination "yt-dlp.exe") --version
$denoVersion = (& (Join-Path $Destination "deno.exe") --version) | Select-Object -First 1
Write-Host "yt-dlp $ytDlpVersion et $denoVersion prêts dans $Destination"
