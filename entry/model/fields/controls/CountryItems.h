#pragma once

// The countries a licence from abroad names (the owners' licence state
// "OC" on a temporary tag), as the country boxes of the Owner page list
// them: the name, "|" and the three-letter code the deal keeps and the host
// takes (Haiti's has two letters, the US government agencies' four).
// Sorted by name as the state lists them.
#define ENTRY_COUNTRY_ITEMS \
    "Afghanistan|AFG\nÅland Islands|ALA\nAlbania|ALB\nAlgeria|ALG\nAmerican Samoa|AME\nAndorra|AND\n" \
    "Angola|ANG\nAnguilla|ANA\nAntarctica|ANT\nAntigua-Barbuda|ANB\nArgentina|ARG\nArmenia|ARM\nAruba|ARU\n" \
    "Australia|AUS\nAustria|AUA\nAzerbaijan|AZE\nBahamas|BAH\nBahrain|BAN\nBangladesh|BAG\nBarbados|BAR\n" \
    "Belarus|BES\nBelgium|BEL\nBelize|BEZ\nBenin|BEN\nBermuda|BER\nBhutan|BHU\nBolivia|BOL\n" \
    "Bonaire, Sint Eustatius & Saba|BQS\nBosnia And Herzegovina|BOS\nBotswana|BOT\nBouvet Island|BOU\n" \
    "Brazil|BRA\nBritish Indian Ocean Territory|BRI\nBrunei Darussalam|BRU\nBulgaria|BUL\nBurkina Faso|BUP\n" \
    "Burundi|BUR\nCambodia|CAA\nCameroon|CAM\nCanada|CAN\nCape Verde|CAV\nCayman Islands|CAI\n" \
    "Central African Republic|CAR\nChad|CHA\nChile|CHE\nChina|CHI\nChristmas Island|CHR\n" \
    "Cocos (Keeling) Islands|COC\nColombia|COL\nComoros|COM\nCongo,The Democratic Republic|CDR\nCongo|COG\n" \
    "Cook Islands|COO\nCosta Rica|CRA\nCôte D'Ivoire|CIV\nCroatia|CRO\nCuba|CUB\nCuraçao|CUW\nCyprus|CYO\n" \
    "Czech Republic|CZE\nDenmark|DEN\nDjibouti|DJI\nDominica|DOM\nDominican Republic|DON\nEcuador|ECU\n" \
    "Egypt|EGY\nEl Salvador|ESR\nEngland|ENG\nEquatorial Guinea|EQU\nEritrea|ERI\nEstonia|EST\nEthiopia|ETH\n" \
    "Falkland Islands (Malvinas)|FAL\nFaroe Islands|FAR\nFederated States of Micronesia|MIC\nFiji|FIJ\n" \
    "Finland|FIN\nFrance|FRA\nFrench Guiana|FRG\nFrench Polynesia|FRP\nFrench Southern Territories|FST\n" \
    "Gabon|GAB\nGambia|GAM\nGeorgia|GEO\nGermany|GER\nGhana|GHA\nGibraltar|GIB\nGreece|GRE\nGreenland|GRD\n" \
    "Grenada|GRA\nGuadeloupe|GUE\nGuam|GUM\nGuatemala|GUA\nGuernsey|GUS\nGuinea|GUI\nGuinea-Bissau|GUB\n" \
    "Guyana|GUY\nHaiti|HA\nHeard Island-McDonald Islands|HMI\nHoly See (Vatican City State)|HOS\n" \
    "Honduras|HON\nHong Kong|HOK\nHungary|HUN\nIceland|ICE\nIndia|IND\nIndonesia|INA\nIran|IRA\nIraq|IRQ\n" \
    "Ireland|IRE\nIsle Of Man|ISM\nIsrael|ISR\nItaly|ITA\nJamaica|JAM\nJapan|JAP\nJersey|JER\nJordan|JOR\n" \
    "Kazakhstan|KAZ\nKenya|KEN\nKiribati|KIR\nKuwait|KUW\nKyrgyzstan|KYR\nLaos|LAO\nLatvia|LAT\nLebanon|LEB\n" \
    "Lesotho|LES\nLiberia|LIA\nLibya|LIB\nLiechtenstein|LIE\nLithuania|LIT\nLuxembourg|LUX\nMacau|MAC\n" \
    "Macedonia|MAE\nMadagascar|MAD\nMalawi|MAW\nMalaysia|MAL\nMaldives|MAS\nMali|MAI\nMalta|MTA\n" \
    "Marshall Islands|MAH\nMartinique|MAR\nMauritania|MAU\nMauritius|MRS\nMayotte Island|MAY\nMexico|MEX\n" \
    "Monaco|MOC\nMongolia|MOA\nMontenegro|MOO\nMontserrat|MON\nMorocco|MOR\nMozambique|MOZ\nMyanmar|MYA\n" \
    "Namibia|NAM\nNauru|NAU\nNepal|NEP\nNetherlands|NET\nNew Caledonia|NEC\nNew Zealand|NEZ\nNicaragua|NIC\n" \
    "Niger|NIR\nNigeria|NIG\nNiue|NIU\nNorfolk Island|NOI\nNorth Korea|KOR\nNorthern Ireland|NIL\n" \
    "Northern Mariana Islands|NMI\nNorway|NOR\nOccupied Palestinian Territory|PAT\nOman|OMA\nPakistan|PAK\n" \
    "Palau|PAL\nPanama|PAN\nPapua New Guinea|PNG\nParaguay|PAR\nPeru|PER\nPhilippines|PHI\nPitcairn|PIT\n" \
    "Poland|POL\nPortugal|POR\nQatar|QAT\nRepublic of Kosovo|KOS\nRepublic Of Moldova|MOL\n" \
    "Réunion Island|REU\nRomania|ROM\nRussia|RUS\nRwanda|RWA\nSamoa|SAM\nSan Marino|SAO\n" \
    "Sao Tome and Principe|STP\nSaudi Arabia|SAA\nScotland|SCT\nSenegal|SEN\nSerbia|SER\nSeychelles|SEY\n" \
    "Sierra Leone|SIL\nSingapore|SIN\nSint Maarten|SXM\nSlovakia|SLO\nSlovenia|SLV\nSolomon Islands|SOI\n" \
    "Somalia|SOM\nSouth Africa|SAF\nSouth Georgia-Sandwich Islands|SGS\nSouth Korea|SKO\nSouth Sudan|SSD\n" \
    "Spain|SPA\nSri Lanka|SLA\nSt. Barthélemy|BLM\nSt. Helena|STH\nSt. Kitts Nevis|SKN\nSt. Lucia|STA\n" \
    "St. Pierre and Miquelon|SPM\nSt. Vincent and the Grenadines|SVG\nSudan|SUD\nSuriname|SUR\n" \
    "Svalbard and Jan Mayen|SJM\nSwaziland|SWA\nSweden|SWE\nSwitzerland|SWI\nSyrian Arab Republic|SYR\n" \
    "Taiwan|TAI\nTajikistan|TAJ\nTanzania|TAN\nThailand|THA\nTimor-Leste|TIL\nTogo|TOG\nTokelau|TOK\n" \
    "Tonga|TON\nTrinidad and Tobago|TAT\nTunisia|TUN\nTurkey|TUR\nTurkmenistan|TUK\n" \
    "Turks and Caicos Islands|TAC\nTuvalu|TUV\nUganda|UGA\nUkraine|UKR\nUnited Arab Emirates|UAE\n" \
    "United Kingdom|UNK\nUruguay|URU\nUS Government Agencies|USGA\nUS Minor Outlying Islands|USM\nUSA|USA\n" \
    "Uzbekistan|UZB\nVanuatu|VAN\nVenezuela|VEN\nViet Nam|VIN\nVirgin Islands, British|VIB\n" \
    "Virgin Islands, U.S.|VIU\nWales|WAL\nWallis-Futuna|WAF\nWestern Sahara|WSA\nYemen|YEM\nZambia|ZAM\n" \
    "Zimbabwe|ZIM"
