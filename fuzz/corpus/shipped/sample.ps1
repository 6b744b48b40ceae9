# sample.ps1: PowerShell for the golden test.
<#
  A block comment.
#>
param(
    [string]$Name = "world",
    [int]$Count = 3
)

function Get-Greeting {
    param([string]$Who)
    return "Hello, $Who! Today is $(Get-Date -Format 'yyyy') `t tab"
}

$items = @(1, 2, 0x1F, 10KB)
foreach ($item in $items) {
    if ($item -gt 2 -and $item -ne $null) {
        Write-Host (Get-Greeting -Who $Name) $env:PATH
    }
}

$here = @"
Here-string with $Name
"@
Write-Output 'single ''quoted'' text' | Out-Null
exit $true
