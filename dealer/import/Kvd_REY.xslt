<?xml version="1.0" encoding="UTF-8"?>
<!--
  SAMPLE style sheet for the XML deal import: turns the records written by the
  mapping file Kvd_REY.ltm (DEALS/DEAL) into REGT elements whose child elements
  carry the registration field names. A dealership adapts it to its own
  dealer system's export.

  The import removes the characters ! @ # $ % ^ & * ( ) [ ] { } " ; : < > , . ?
  ` ~ - _ + = | / \ from every value (and the apostrophe from text fields); an
  odometer (VehOdom) keeps its whole miles. Amounts are therefore written with
  exactly two decimals: "1234.50" is stored as the cents "123450".
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/">
    <REGTS>
      <xsl:apply-templates select="DEALS/DEAL"/>
    </REGTS>
  </xsl:template>

  <!-- An amount in cents' form: digits, point, two decimals. -->
  <xsl:template name="amount">
    <xsl:param name="text"/>
    <xsl:variable name="plain" select="translate($text, '$, ', '')"/>
    <xsl:if test="string(number($plain)) != 'NaN'">
      <xsl:value-of select="format-number(number($plain), '0.00')"/>
    </xsl:if>
  </xsl:template>

  <xsl:template match="DEAL">
    <REGT>
      <Control><xsl:value-of select="DealNumber"/></Control>
      <Own1Type><xsl:value-of select="BuyerType"/></Own1Type>
      <Own1LastName><xsl:value-of select="BuyerLast"/></Own1LastName>
      <Own1FirstName><xsl:value-of select="BuyerFirst"/></Own1FirstName>
      <Own2LastName><xsl:value-of select="CoBuyerLast"/></Own2LastName>
      <Own2FirstName><xsl:value-of select="CoBuyerFirst"/></Own2FirstName>
      <OwnAddress1><xsl:value-of select="Address"/></OwnAddress1>
      <OwnCity><xsl:value-of select="City"/></OwnCity>
      <OwnState><xsl:value-of select="State"/></OwnState>
      <OwnZIP><xsl:value-of select="Zip"/></OwnZIP>
      <OwnCounty><xsl:value-of select="County"/></OwnCounty>
      <VehVIN><xsl:value-of select="VIN"/></VehVIN>
      <VehYear><xsl:value-of select="Year"/></VehYear>
      <VehMake><xsl:value-of select="Make"/></VehMake>
      <VehModel><xsl:value-of select="Model"/></VehModel>
      <VehBody><xsl:value-of select="Body"/></VehBody>
      <VehOdom><xsl:value-of select="Odometer"/></VehOdom>
      <VehColor><xsl:value-of select="Color"/></VehColor>
      <Cost><xsl:call-template name="amount"><xsl:with-param name="text" select="SalePrice"/></xsl:call-template></Cost>
      <Tax><xsl:call-template name="amount"><xsl:with-param name="text" select="SalesTax"/></xsl:call-template></Tax>
      <Lien1LastName><xsl:value-of select="LienName"/></Lien1LastName>
      <Lien1Address><xsl:value-of select="LienAddress"/></Lien1Address>
      <Lien1City><xsl:value-of select="LienCity"/></Lien1City>
      <Lien1State><xsl:value-of select="LienState"/></Lien1State>
      <Lien1ZIP><xsl:value-of select="LienZip"/></Lien1ZIP>
      <InsCo><xsl:value-of select="InsCompany"/></InsCo>
      <InsPolicy><xsl:value-of select="InsPolicy"/></InsPolicy>
      <PlateTagCode><xsl:value-of select="DealType"/></PlateTagCode>
    </REGT>
  </xsl:template>
</xsl:stylesheet>
